/*
 * Stores a peak list as JSON next to its audio file and reads it back. save() writes the bytes
 * that encode() builds, and read() accepts them only if the version, the count and the type of
 * each element fit. Both find the file through cachePath(), and neither reports why it failed.
 */
#include "WaveformCache.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <charconv>
#include <cmath>

namespace quorvel {

QString WaveformCache::cachePath(const QString& audioPath)
{
    return audioPath + QStringLiteral(".waveform.json");
}

std::optional<QList<float>> WaveformCache::read(const QString& audioPath, int expectedCount)
{
    QFile file(cachePath(audioPath));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QStringLiteral("version"));
    const QJsonValue samples = object.value(QStringLiteral("samples"));
    if (!version.isDouble() || version.toDouble() != currentVersion || !samples.isArray())
        return std::nullopt;
    const QJsonArray array = samples.toArray();
    if (array.size() != expectedCount)
        return std::nullopt;
    QList<float> result;
    result.reserve(array.size());
    for (const QJsonValue& value : array) {
        // One element that is not a number rejects the whole list, so a caller never gets a partly
        // filled one.
        if (!value.isDouble())
            return std::nullopt;
        result.append(float(value.toDouble()));
    }
    return result;
}

void WaveformCache::save(const QList<float>& samples, const QString& audioPath)
{
    const QByteArray bytes = encode(samples);
    QSaveFile file(cachePath(audioPath));
    if (!file.open(QIODevice::WriteOnly))
        return;
    // A short write, as on a full disk, is dropped here, and an earlier cache file stays as it
    // was.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

QByteArray WaveformCache::encode(const QList<float>& samples)
{
    QByteArray bytes = "{\"version\":" + QByteArray::number(currentVersion) + ",\"samples\":[";
    // Twelve bytes a value is only an estimate that saves reallocations; append() still grows the
    // array if needed.
    bytes.reserve(bytes.size() + samples.size() * 12 + 2);
    char number[32];
    for (qsizetype i = 0; i < samples.size(); ++i) {
        if (i > 0)
            bytes.append(',');
        // JSON has no NaN or infinity; peaks are always finite, but never write an unreadable file.
        const float value = std::isfinite(samples[i]) ? samples[i] : 0.0f;
        // The shortest form of a float takes at most 15 characters, so the buffer suffices, and
        // to_chars ignores the locale, so the decimal separator is the point JSON needs.
        const auto written = std::to_chars(number, number + sizeof number, value);
        bytes.append(number, written.ptr - number);
    }
    bytes.append("]}");
    return bytes;
}

} // namespace quorvel
