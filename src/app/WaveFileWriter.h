#pragma once

#include <QSaveFile>
#include <QString>

#include <cstdint>
#include <vector>

namespace quorvel {

// Writes a 32-bit float WAV file (WAVE_FORMAT_IEEE_FLOAT with its fact chunk) as frames arrive.
// The file appears at its path only when finish() succeeds; until then it is a hidden temporary.
class WaveFileWriter {
public:
    WaveFileWriter(const QString& path, int sampleRate, int channels);

    // Creates the temporary file and writes a provisional header.
    bool open();
    // Appends `frames` interleaved frames.
    bool write(const float* interleaved, std::int64_t frames);
    // Writes the final sizes into the header and puts the file in place.
    bool finish();

    std::int64_t framesWritten() const { return m_frames; }
    QString errorString() const { return m_error; }

private:
    QByteArray header() const;
    bool fail(const QString& message);

    QSaveFile m_file;
    int m_sampleRate;
    int m_channels;
    std::int64_t m_frames = 0;
    std::vector<char> m_buffer;
    QString m_error;
};

} // namespace quorvel
