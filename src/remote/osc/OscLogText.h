#pragma once

#include <QString>
#include <QStringView>

namespace quorvel {

// Text a sender controls (an address, a string argument), made safe to write to the log or show
// in a window: in double quotes, with control characters (newlines, terminal escapes, C1 codes,
// Unicode line and direction controls), backslashes and quotes escaped, and cut after
// `maximumCharacters`. No sender can start a line of its own or move a terminal's cursor.
namespace OscLogText {

constexpr qsizetype maximumCharacters = 120;

QString quoted(QStringView text);

} // namespace OscLogText

} // namespace quorvel
