/*
 * Reduces a window of an audio file to a short list of peaks scaled for drawing. analyze() turns
 * the window's times into frames, reads them block by block into one buffer and keeps the loudest
 * sample of each bucket, then hands the list to normalizeForDisplay(). A failed open, seek or
 * read, like a cancellation, ends the call with an error and no partial peaks.
 */
#include "WaveformAnalyzer.h"

#include "AudioFileReader.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvel {

namespace {

// floor or ceil of a time in frames, limited to [0, length] before converting so that a huge or
// infinite product cannot overflow.
qint64 clampedFrame(double frame, qint64 length)
{
    // Negated so that NaN also gives 0 instead of reaching the integer conversion.
    if (!(frame > 0))
        return 0;
    if (frame >= double(length))
        return length;
    return qint64(frame);
}

} // namespace

Expected<QList<float>, WaveformAnalysisError> WaveformAnalyzer::analyze(const QString& path,
    int targetSampleCount, double startTime, std::optional<double> endTime,
    const std::function<bool()>& isCancelled)
{
    auto opened = AudioFileReader::open(path);
    if (!opened)
        return WaveformAnalysisError{WaveformAnalysisError::Kind::unreadable, opened.takeError()};
    AudioFileReader& reader = *opened.value();

    const double rate = std::max(reader.sampleRate(), 1.0);
    const qint64 length = std::max<qint64>(reader.lengthInFrames(), 0);
    // The start rounds down and the end up, so partly covered frames count: at 48000 Hz, 0.00001 s
    // to 0.00003 s is 0.48 to 1.44 and takes frames 0 and 1.
    const qint64 first = clampedFrame(std::floor(startTime * rate), length);
    const qint64 requestedEnd = endTime ? clampedFrame(std::ceil(*endTime * rate), length) : length;
    const qint64 end = std::max(requestedEnd, first);

    const qint64 frames = end - first;
    // At least 1, because it is a divisor below even for an empty window.
    const qint64 span = frames >= 2 ? frames : 1;
    const qint64 count = targetSampleCount < 1 ? 1 : std::min<qint64>(targetSampleCount, span);
    // An hour at 48000 Hz has 172800000 frames; for 2048 values the stride is 172800000 / (2048 *
    // 512) = 164. Ten seconds give 0, raised to 1.
    const qint64 stride = std::max<qint64>(span / (count * framesPerOutputSample), 1);
    const qint64 lastIndex = frames >= 2 ? frames - 1 : 0;

    // One reused block buffer, whatever the file's length.
    const int channelCount = reader.channelCount();
    std::vector<float> storage(size_t(channelCount) * readBlockFrames);
    std::vector<float*> channels(static_cast<size_t>(channelCount));
    for (int c = 0; c < channelCount; ++c)
        channels[size_t(c)] = storage.data() + size_t(c) * readBlockFrames;

    QList<float> out(count, 0.0f);
    if (auto sought = reader.seek(first); !sought)
        return WaveformAnalysisError{WaveformAnalysisError::Kind::unreadable, sought.takeError()};

    qint64 processed = 0;
    while (first + processed < end) {
        if (isCancelled && isCancelled())
            return WaveformAnalysisError{WaveformAnalysisError::Kind::cancelled, {}};
        const qint64 wanted = std::min<qint64>(end - (first + processed), readBlockFrames);
        auto read = reader.read(channels.data(), wanted);
        if (!read)
            return WaveformAnalysisError{WaveformAnalysisError::Kind::unreadable, read.takeError()};
        const qint64 got = read.value();
        // When the data ends before the stated length, the buckets not reached stay 0 and the call
        // still succeeds.
        if (got <= 0)
            break;
        for (qint64 i = 0; i < got; i += stride) {
            const qint64 position = std::min(lastIndex, processed + i);
            // floor(position / span * count), exactly: in floating point the quotient can land
            // just below a whole number and push a frame into the bucket before its own.
            const qint64 bucket = std::min(count - 1, position * count / span);
            float peak = 0.0f;
            for (int c = 0; c < channelCount; ++c)
                peak = std::max(peak, std::fabs(channels[size_t(c)][i]));
            // Written as a comparison so that a NaN sample never becomes a peak.
            if (peak > out[bucket])
                out[bucket] = peak;
        }
        processed += got;
    }
    return normalizeForDisplay(out);
}

QList<float> WaveformAnalyzer::normalizeForDisplay(const QList<float>& values)
{
    std::vector<float> positive;
    positive.reserve(size_t(values.size()));
    // NaN fails this test too; std::sort could not order it.
    for (float value : values) {
        if (value > 0.0f)
            positive.push_back(value);
    }
    std::sort(positive.begin(), positive.end());
    if (positive.empty() || !(positive.back() > 0.0f))
        return values;

    const float largest = positive.back();
    const qint64 last = qint64(positive.size()) - 1;
    const qint64 index = std::min<qint64>(last, std::llround(double(last) * 0.96));
    // With a largest value of 1 and a percentile of 0.1 the reference is 0.25, so 0.1 is drawn as
    // 0.4. The last term keeps the divisor away from zero.
    const float reference = std::max({positive[size_t(index)], 0.25f * largest, 0.000001f});

    QList<float> result;
    result.reserve(values.size());
    for (float value : values)
        result.append(std::clamp(value / reference, 0.0f, 1.0f));
    return result;
}

} // namespace quorvel
