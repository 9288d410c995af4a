#include "OggLastPage.h"

#include <QFile>

#include <algorithm>

namespace quorvel {

std::optional<qint64> OggLastPage::offset(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A page holds a 27-byte header, up to 255 lacing values and up to 255 × 255 bytes of data.
    constexpr qint64 kLargestPage = 27 + 255 + 255 * 255;
    const qint64 start = std::max<qint64>(file.size() - kLargestPage, 0);
    if (!file.seek(start))
        return std::nullopt;
    const QByteArray tail = file.readAll();
    // The last page is the one whose header and data end exactly at the end of the file.
    for (qsizetype at = tail.lastIndexOf("OggS"); at >= 0; at = at > 0 ? tail.lastIndexOf("OggS", at - 1) : -1) {
        if (at + 27 > tail.size())
            continue;
        const int segments = quint8(tail[at + 26]);
        if (at + 27 + segments > tail.size())
            continue;
        qint64 dataSize = 0;
        for (int i = 0; i < segments; ++i)
            dataSize += quint8(tail[at + 27 + i]);
        if (at + 27 + segments + dataSize == tail.size())
            return start + at;
    }
    return std::nullopt;
}

} // namespace quorvel
