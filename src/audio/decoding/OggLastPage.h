#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace quorvel {

// Where the last page of an Ogg file begins. FFmpeg's Ogg reader gives the packets of the last page
// wrong timestamps when a seek lands in that page (it derives a page's first timestamp from its
// granule position only for pages that do not end the stream), so seeks must land before it.
struct OggLastPage {
    // None when the file does not end with a complete Ogg page.
    static std::optional<qint64> offset(const QString& path);
};

} // namespace quorvel
