/*
 * Serves waveform requests from memory or from a pool thread and publishes the outcome through two
 * change signals. load() builds a key and, unless its peaks are already shown, being computed or
 * in m_cache, starts computePeaks() on the pool; the watcher then brings the result back to
 * finishAnalysis() on the model's thread. m_representedKey and m_watcher describe the current
 * request and must change together, since a result is filed under the key held when it arrives.
 */
#include "WaveformModel.h"

#include "WaveformAnalyzer.h"
#include "WaveformCache.h"

#include <QFileInfo>
#include <QPromise>
#include <QThreadPool>

#include <cmath>
#include <memory>

namespace quorvel {

WaveformModel::WaveformModel(QObject* parent) : QObject(parent) {}

// A missing file gets the default stamp, with size -1 and null times, so repeated requests for it
// have equal keys.
WaveformModel::FileStamp WaveformModel::FileStamp::of(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return FileStamp{info.size(), info.fileTime(QFileDevice::FileModificationTime),
                     info.fileTime(QFileDevice::FileMetadataChangeTime)};
}

WaveformModel::~WaveformModel()
{
    // The pool thread keeps its own state; cancelling lets it stop at its next block.
    abandonAnalysis();
}

void WaveformModel::load(const QString& path, double startTime, std::optional<double> endTime)
{
    // "+ 0.0" turns -0 into 0, so that both name the same whole-file request.
    const double start = std::isfinite(startTime) && startTime >= 0.0 ? startTime + 0.0 : 0.0;
    std::optional<double> end;
    // An infinite or NaN end counts as no end; with a start of 0 that makes a whole-file request,
    // which may use the disk cache.
    if (endTime && std::isfinite(*endTime))
        end = std::max(start, *endTime);
    // One stat of the file: microseconds, and what keeps another file at this path from showing
    // this one's waveform.
    const AnalysisKey key{path, FileStamp::of(path), start, end};

    // Already shown, or already being analysed: starting again would only repeat the work.
    if (m_representedKey == key && (!m_samples.isEmpty() || m_watcher))
        return;

    // Must come before the key changes, or the old analysis could be stored under the new key.
    abandonAnalysis();
    m_representedKey = key;
    if (const auto cached = m_cache.constFind(key); cached != m_cache.constEnd()) {
        setSamples(*cached);
        setLoading(false);
        return;
    }
    setSamples({});
    setLoading(true);
    startAnalysis(key);
}

// Leaves m_representedKey set; with no samples and no watcher, load() does not take the same
// request for one already served.
void WaveformModel::cancel()
{
    if (!m_watcher)
        return;
    abandonAnalysis();
    setSamples({});
    setLoading(false);
}

void WaveformModel::startAnalysis(const AnalysisKey& key)
{
    // Shared because the pool takes a copyable function, while QPromise can only be moved.
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    auto* watcher = new QFutureWatcher<Result>(this);
    m_watcher = watcher;
    // Connected before setFuture(), so that the finished signal cannot be missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] { finishAnalysis(watcher); });
    watcher->setFuture(promise->future());

    // Captures copies of the promise and key and not the model, which may be destroyed while this
    // runs.
    QThreadPool::globalInstance()->start([promise, key] {
        Result result = computePeaks(key, [&promise] { return promise->isCanceled(); });
        promise->addResult(std::move(result));
        promise->finish();
    });
}

void WaveformModel::abandonAnalysis()
{
    if (!m_watcher)
        return;
    // Disconnected first: whatever the old analysis delivers from now on is dropped.
    m_watcher->disconnect(this);
    m_watcher->future().cancel();
    m_watcher->deleteLater();
    m_watcher = nullptr;
}

void WaveformModel::finishAnalysis(QFutureWatcher<Result>* watcher)
{
    if (watcher != m_watcher || !m_representedKey)
        return;
    m_watcher = nullptr;
    watcher->deleteLater();

    const QFuture<Result> future = watcher->future();
    // result() may only be called when a result is there; a cancelled or empty future counts as a
    // failure.
    const Result result = !future.isCanceled() && future.resultCount() > 0 ? future.result() : Result{};
    if (result) {
        // Only successes are remembered, so loading a failed request again retries it.
        m_cache.insert(*m_representedKey, *result);
        setSamples(*result);
    } else {
        setSamples({});
    }
    setLoading(false);
}

WaveformModel::Result WaveformModel::computePeaks(const AnalysisKey& key, const std::function<bool()>& isCancelled)
{
    // The request may have been dropped while the task waited for a free thread.
    if (isCancelled())
        return std::nullopt;
    if (key.isWholeFile()) {
        if (auto cached = WaveformCache::read(key.path, targetSampleCount))
            return cached;
    }
    auto peaks = WaveformAnalyzer::analyze(key.path, targetSampleCount, key.startTime, key.endTime, isCancelled);
    if (!peaks)
        return std::nullopt;
    // The cache file is named after the path alone, so the peaks of a time window must not be
    // written to it.
    if (key.isWholeFile())
        WaveformCache::save(peaks.value(), key.path);
    return std::move(peaks).value();
}

void WaveformModel::setSamples(const QList<float>& samples)
{
    if (m_samples == samples)
        return;
    m_samples = samples;
    emit samplesChanged();
}

void WaveformModel::setLoading(bool isLoading)
{
    if (m_isLoading == isLoading)
        return;
    m_isLoading = isLoading;
    emit isLoadingChanged();
}

} // namespace quorvel
