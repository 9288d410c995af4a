#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// The peaks of a whole audio file kept on disk beside it, as "<file>.waveform.json" holding
// {"version":2,"samples":[...]}, so that they survive restarts.
class WaveformCache {
public:
    static constexpr int currentVersion = 2;

    static QString cachePath(const QString& audioPath);

    // The cached peaks of the file when the cache file exists, decodes, has the current version
    // and holds exactly `expectedCount` samples; otherwise none (the caller analyses the file).
    static std::optional<QList<float>> read(const QString& audioPath, int expectedCount);

    // Writes the peaks atomically; a failure is ignored (the cache only saves time).
    static void save(const QList<float>& samples, const QString& audioPath);

    // The file's bytes: the keys in the order "version", "samples", without whitespace; each
    // value in its shortest form that reads back as the same 32-bit float.
    static QByteArray encode(const QList<float>& samples);
};

} // namespace quorvel
