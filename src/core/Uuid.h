#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

// UUIDs as the project file and the rest of the system write them: the 36-character form
// with upper-case hexadecimal digits, no braces.
QString uuidText(const QUuid& id);

// Strict reading of the 36-character form (8-4-4-4-12 hex digits with hyphens, either case);
// braces and any other length are refused.
std::optional<QUuid> parseUuidText(const QString& text);

QUuid makeRandomUuid();

} // namespace quorvel
