#pragma once

#include <QDateTime>
#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

// The waveform of one audio file, or of a time window of it, as 2048 peaks in [0, 1] for a view.
// Each view that shows a waveform owns one. Analysis runs on a pool thread with its own file
// reader; the result is applied here on the main thread. The model stands for the latest request
// only: a newer load cancels the analysis of the older one, whose result never reaches `samples`.
// Results are kept in memory for the model's lifetime, and whole-file results also on disk
// beside the audio file. A request names the file's content, not only its path: a path reused
// for another file (a cue deleted and another file imported under the freed name) is analysed
// afresh. Used on the main thread only.
class WaveformModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<float> samples READ samples NOTIFY samplesChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    static constexpr int targetSampleCount = 2048;

    explicit WaveformModel(QObject* parent = nullptr);
    ~WaveformModel() override;

    // Empty while loading and after a failure.
    QList<float> samples() const { return m_samples; }
    // An analysis for the current request is running.
    bool isLoading() const { return m_isLoading; }

    // Makes `samples` represent [startTime, endTime) of the file (to its end without endTime). A
    // negative or non-finite start counts as 0; an end before the start gives the one-sample
    // window at the start. Returns at once; the result arrives through the change signals.
    void load(const QString& path, double startTime = 0.0, std::optional<double> endTime = std::nullopt);
    // Stops the running analysis, if any, as if it had failed: nothing shown, not loading. A later
    // load of the same request starts it again.
    void cancel();

signals:
    void samplesChanged();
    void isLoadingChanged();

private:
    // What tells one file at a path from another: its size and its modification and status
    // change times (a file moved or copied into place gets a new status change time).
    struct FileStamp {
        qint64 size = -1;
        QDateTime modified;
        QDateTime metadataChanged;

        static FileStamp of(const QString& path);
        friend bool operator==(const FileStamp&, const FileStamp&) = default;
    };
    struct AnalysisKey {
        QString path;
        FileStamp file;
        double startTime = 0.0;
        std::optional<double> endTime;  // none: the end of the file

        bool isWholeFile() const { return startTime == 0.0 && !endTime; }
        friend bool operator==(const AnalysisKey&, const AnalysisKey&) = default;
        friend size_t qHash(const AnalysisKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.path, key.file.size, key.file.modified, key.file.metadataChanged, key.startTime,
                              key.endTime.has_value(), key.endTime.value_or(0.0));
        }
    };
    // The peaks, or none when the file could not be analysed or the analysis was cancelled.
    using Result = std::optional<QList<float>>;

    // Runs on a pool thread: the disk cache for whole files, else a fresh analysis (stored on disk
    // for whole files).
    static Result computePeaks(const AnalysisKey& key, const std::function<bool()>& isCancelled);

    void startAnalysis(const AnalysisKey& key);
    void abandonAnalysis();
    void finishAnalysis(QFutureWatcher<Result>* watcher);
    void setSamples(const QList<float>& samples);
    void setLoading(bool isLoading);

    QList<float> m_samples;
    bool m_isLoading = false;
    std::optional<AnalysisKey> m_representedKey;
    // Every result this model computed; never pruned.
    QHash<AnalysisKey, QList<float>> m_cache;
    // The running analysis of the represented request, if any.
    QFutureWatcher<Result>* m_watcher = nullptr;
};

} // namespace quorvel
