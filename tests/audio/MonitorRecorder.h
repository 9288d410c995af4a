#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <cstring>
#include <vector>

// Records a sink's monitor as float32 stereo at 48 kHz with parec into a file, for as long as
// it runs.
class MonitorRecorder {
public:
    explicit MonitorRecorder(const QString& sink)
        : m_path(m_folder.filePath("monitor.raw"))
    {
        m_process.setStandardOutputFile(m_path);
        m_process.start("parec", {"--raw", "--format=float32le", "--rate=48000", "--channels=2",
                                  "--latency-msec=10", "-d", sink + ".monitor"});
    }
    ~MonitorRecorder()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Waits until the recording has produced some sound data (the stream is live).
    bool waitUntilRecording()
    {
        if (!m_process.waitForStarted(5000))
            return false;
        QDeadlineTimer deadline(5000);
        while (QFileInfo(m_path).size() < 4800 * 8 && !deadline.hasExpired())
            QThread::msleep(10);
        return QFileInfo(m_path).size() >= 4800 * 8;
    }

    // Stops recording; the interleaved stereo samples recorded.
    std::vector<float> finish()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        std::vector<float> samples(std::size_t(bytes.size()) / sizeof(float));
        if (samples.empty())
            return samples;
        std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
        return samples;
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
    QProcess m_process;
};
