#pragma once

#include "CueProject.h"
#include "Expected.h"

#include <QByteArray>
#include <QString>

#include <variant>

namespace quorvel {

// The document is not a version 2 project. Two values are always equal.
struct ProjectPersistenceError {
    enum class Case { incompatibleFormat };
    Case errorCase = Case::incompatibleFormat;
    QString description() const;
    friend bool operator==(const ProjectPersistenceError&, const ProjectPersistenceError&) { return true; }
};

// The bytes are not JSON (the parser's own message).
struct JsonParseError {
    QString message;
    int offset = 0;
    QString description() const { return message; }
    friend bool operator==(const JsonParseError&, const JsonParseError&) = default;
};

// The JSON does not have the shape of a project record: a required key is missing or null, a
// value has the wrong type, or a UUID string is invalid. codingPath names where
// ("playlists[0].name").
struct DecodingError {
    enum class Kind { keyNotFound, typeMismatch, dataCorrupted, valueNotFound };
    Kind kind = Kind::dataCorrupted;
    QString codingPath;
    QString message;
    QString description() const;
    friend bool operator==(const DecodingError&, const DecodingError&) = default;
};

// A number to be written is not finite; nothing was produced.
struct EncodingError {
    QString codingPath;
    QString description() const;
    friend bool operator==(const EncodingError&, const EncodingError&) = default;
};

using ProjectDecodeError = std::variant<JsonParseError, ProjectPersistenceError, DecodingError>;
QString describe(const ProjectDecodeError& error);

// The project file format "Project.json", version 2. No file access here.
namespace ProjectPersistence {
// Pretty-printed JSON with the keys of every object sorted; absent optionals omitted.
Expected<QByteArray, EncodingError> encode(const CueProject& project);
Expected<CueProject, ProjectDecodeError> decode(const QByteArray& bytes);
} // namespace ProjectPersistence

} // namespace quorvel
