#include "ProjectPersistence.h"

#include "Uuid.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cmath>
#include <optional>

namespace quorvel {

namespace {

QString memberPath(const QString& parent, const QString& key)
{
    return parent.isEmpty() ? key : parent + QLatin1Char('.') + key;
}

QString elementPath(const QString& parent, qsizetype index)
{
    return parent + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
}

// Builds the JSON tree of a project. QJsonDocument would silently write a non-finite number
// as null, so every number goes through insertNumber(), which remembers the first one that
// JSON cannot hold; the caller then produces no bytes at all.
class ProjectWriter {
public:
    QJsonObject project(const CueProject& project)
    {
        QJsonObject object;
        if (project.activePlaylistID)
            object.insert(QStringLiteral("activePlaylistID"), uuidText(*project.activePlaylistID));
        insertNumber(object, {}, QStringLiteral("crossfadeDuration"), project.crossfadeDuration);
        object.insert(QStringLiteral("cues"), cues(project.cues, QStringLiteral("cues")));
        insertNumber(object, {}, QStringLiteral("fadeInDuration"), project.fadeInDuration);
        insertNumber(object, {}, QStringLiteral("fadeOutDuration"), project.fadeOutDuration);
        // Only version 2 exists; whatever the record holds, the document is written as version 2.
        object.insert(QStringLiteral("formatVersion"), CueProject::currentFormatVersion);
        insertNumber(object, {}, QStringLiteral("masterVolume"), project.masterVolume);
        object.insert(QStringLiteral("name"), project.name);
        QJsonArray playlists;
        for (qsizetype i = 0; i < project.playlists.size(); ++i)
            playlists.append(playlist(project.playlists.at(i), elementPath(QStringLiteral("playlists"), i)));
        object.insert(QStringLiteral("playlists"), playlists);
        object.insert(QStringLiteral("repeatMode"), project.repeatMode);
        if (project.selectedCueID)
            object.insert(QStringLiteral("selectedCueID"), uuidText(*project.selectedCueID));
        object.insert(QStringLiteral("workspaceState"), workspace(project.workspaceState));
        // shortcutOverrides is deliberately never written: key bindings are global.
        return object;
    }

    const std::optional<EncodingError>& failure() const { return m_failure; }

private:
    void insertNumber(QJsonObject& object, const QString& parent, const QString& key, double value)
    {
        if (!std::isfinite(value) && !m_failure)
            m_failure = EncodingError{memberPath(parent, key)};
        object.insert(key, value);
    }

    QJsonArray cues(const QList<Cue>& cues, const QString& path)
    {
        QJsonArray array;
        for (qsizetype i = 0; i < cues.size(); ++i)
            array.append(cue(cues.at(i), elementPath(path, i)));
        return array;
    }

    QJsonObject cue(const Cue& cue, const QString& path)
    {
        QJsonObject object;
        object.insert(QStringLiteral("colorHex"), cue.colorHex);
        insertNumber(object, path, QStringLiteral("duration"), cue.duration);
        object.insert(QStringLiteral("fileName"), cue.fileName);
        object.insert(QStringLiteral("id"), uuidText(cue.id));
        object.insert(QStringLiteral("name"), cue.name);
        object.insert(QStringLiteral("notes"), cue.notes);
        object.insert(QStringLiteral("outputChannels"), cue.outputChannels);
        insertNumber(object, path, QStringLiteral("trimEnd"), cue.trimEnd);
        insertNumber(object, path, QStringLiteral("trimStart"), cue.trimStart);
        insertNumber(object, path, QStringLiteral("volume"), cue.volume);
        object.insert(QStringLiteral("volumeLocked"), cue.volumeLocked);
        return object;
    }

    QJsonObject playlist(const CuePlaylist& playlist, const QString& path)
    {
        QJsonObject object;
        object.insert(QStringLiteral("cues"), cues(playlist.cues, memberPath(path, QStringLiteral("cues"))));
        object.insert(QStringLiteral("id"), uuidText(playlist.id));
        object.insert(QStringLiteral("name"), playlist.name);
        return object;
    }

    QJsonObject workspace(const ProjectWorkspaceState& state)
    {
        const QString path = QStringLiteral("workspaceState");
        QJsonObject object;
        insertNumber(object, path, QStringLiteral("audioListWidth"), state.audioListWidth);
        object.insert(QStringLiteral("crossfadeLocked"), state.crossfadeLocked);
        object.insert(QStringLiteral("fadeInLocked"), state.fadeInLocked);
        object.insert(QStringLiteral("fadeOutLocked"), state.fadeOutLocked);
        object.insert(QStringLiteral("masterLocked"), state.masterLocked);
        object.insert(QStringLiteral("outputDeviceLocked"), state.outputDeviceLocked);
        insertNumber(object, path, QStringLiteral("playlistSidebarWidth"), state.playlistSidebarWidth);
        object.insert(QStringLiteral("repeatLocked"), state.repeatLocked);
        object.insert(QStringLiteral("showInspector"), state.showInspector);
        object.insert(QStringLiteral("showPlaylistSidebar"), state.showPlaylistSidebar);
        return object;
    }

    std::optional<EncodingError> m_failure;
};

// Reads the records from a parsed document. Optional members fall back to their defaults when
// absent or null; a present value of the wrong type or an unreadable UUID fails the whole
// document. The first failure is kept and the rest of the reading is cut short. No value ranges
// are enforced here: the store repairs them when it opens a project.
class ProjectReader {
public:
    CueProject project(const QJsonObject& root)
    {
        const QString name = optionalString(root, QStringLiteral("name"), {}, CueProject::defaultName);
        QList<Cue> cues = optionalCues(root, QStringLiteral("cues"), {});
        const double masterVolume =
            optionalNumber(root, QStringLiteral("masterVolume"), {}, CueProject::defaultMasterVolume);
        constexpr double fade = CueProject::defaultFadeDuration;
        const double crossfade = optionalNumber(root, QStringLiteral("crossfadeDuration"), {}, fade);
        const double fadeIn = optionalNumber(root, QStringLiteral("fadeInDuration"), {}, fade);
        const double fadeOut = optionalNumber(root, QStringLiteral("fadeOutDuration"), {}, fade);
        QList<CuePlaylist> playlists = optionalPlaylists(root, QStringLiteral("playlists"));
        const std::optional<QUuid> activePlaylistID = optionalUuid(root, QStringLiteral("activePlaylistID"), {});
        const std::optional<QUuid> selectedCueID = optionalUuid(root, QStringLiteral("selectedCueID"), {});
        const QString repeatMode = optionalString(root, QStringLiteral("repeatMode"), {}, QStringLiteral("off"));
        const ProjectWorkspaceState workspace = optionalWorkspace(root, QStringLiteral("workspaceState"));
        // The constructor brings a document without playlists forward (one playlist
        // "プレイリスト 1" holding the top-level cues, active) and makes the first playlist
        // active when no active id was read. shortcutOverrides in a document is ignored.
        return CueProject(name, std::move(cues), masterVolume, crossfade, fadeIn, fadeOut, std::move(playlists),
                          activePlaylistID, selectedCueID, repeatMode, workspace, std::nullopt);
    }

    const std::optional<DecodingError>& failure() const { return m_failure; }

private:
    using Kind = DecodingError::Kind;

    void fail(Kind kind, const QString& path, const QString& message)
    {
        if (!m_failure)
            m_failure = DecodingError{kind, path, message};
    }

    // The member's value, or none when it is absent or null.
    static std::optional<QJsonValue> presentMember(const QJsonObject& object, const QString& key)
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        return value;
    }

    // A member that must be there and not be null; an invalid value (after a failure) otherwise.
    QJsonValue requiredMember(const QJsonObject& object, const QString& key, const QString& path)
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined())
            fail(Kind::keyNotFound, path, QStringLiteral("「%1」がありません。").arg(key));
        else if (value.isNull())
            fail(Kind::valueNotFound, path, QStringLiteral("値がnullです。"));
        return value;
    }

    QString string(const QJsonValue& value, const QString& path)
    {
        if (!value.isString())
            fail(Kind::typeMismatch, path, QStringLiteral("文字列でなければなりません。"));
        return value.toString();
    }

    double number(const QJsonValue& value, const QString& path)
    {
        if (!value.isDouble())
            fail(Kind::typeMismatch, path, QStringLiteral("数値でなければなりません。"));
        return value.toDouble();
    }

    bool boolean(const QJsonValue& value, const QString& path)
    {
        if (!value.isBool())
            fail(Kind::typeMismatch, path, QStringLiteral("真偽値でなければなりません。"));
        return value.toBool();
    }

    QUuid uuid(const QJsonValue& value, const QString& path)
    {
        if (!value.isString()) {
            fail(Kind::typeMismatch, path, QStringLiteral("UUIDの文字列でなければなりません。"));
            return {};
        }
        const std::optional<QUuid> id = parseUuidText(value.toString());
        if (!id) {
            fail(Kind::dataCorrupted, path, QStringLiteral("UUIDとして読めない文字列です。"));
            return {};
        }
        return *id;
    }

    // The object at `path`. A null here is an array element, where no default applies; members
    // with a default have already taken null as absent.
    std::optional<QJsonObject> objectValue(const QJsonValue& value, const QString& path)
    {
        if (value.isNull())
            fail(Kind::valueNotFound, path, QStringLiteral("値がnullです。"));
        else if (!value.isObject())
            fail(Kind::typeMismatch, path, QStringLiteral("オブジェクトでなければなりません。"));
        if (m_failure)
            return std::nullopt;
        return value.toObject();
    }

    std::optional<QJsonArray> arrayValue(const QJsonValue& value, const QString& path)
    {
        if (!value.isArray()) {
            fail(Kind::typeMismatch, path, QStringLiteral("配列でなければなりません。"));
            return std::nullopt;
        }
        return value.toArray();
    }

    QString optionalString(const QJsonObject& object, const QString& key, const QString& parent,
                           const QString& fallback)
    {
        const std::optional<QJsonValue> value = presentMember(object, key);
        return value ? string(*value, memberPath(parent, key)) : fallback;
    }

    double optionalNumber(const QJsonObject& object, const QString& key, const QString& parent, double fallback)
    {
        const std::optional<QJsonValue> value = presentMember(object, key);
        return value ? number(*value, memberPath(parent, key)) : fallback;
    }

    bool optionalBoolean(const QJsonObject& object, const QString& key, const QString& parent, bool fallback)
    {
        const std::optional<QJsonValue> value = presentMember(object, key);
        return value ? boolean(*value, memberPath(parent, key)) : fallback;
    }

    std::optional<QUuid> optionalUuid(const QJsonObject& object, const QString& key, const QString& parent)
    {
        const std::optional<QJsonValue> value = presentMember(object, key);
        if (!value)
            return std::nullopt;
        return uuid(*value, memberPath(parent, key));
    }

    QList<Cue> optionalCues(const QJsonObject& object, const QString& key, const QString& parent)
    {
        const std::optional<QJsonValue> value = presentMember(object, key);
        return value ? cueList(*value, memberPath(parent, key)) : QList<Cue>{};
    }

    QList<Cue> cueList(const QJsonValue& value, const QString& path)
    {
        QList<Cue> cues;
        const std::optional<QJsonArray> elements = arrayValue(value, path);
        if (!elements)
            return cues;
        cues.reserve(elements->size());
        for (qsizetype i = 0; i < elements->size() && !m_failure; ++i) {
            const QString elementAt = elementPath(path, i);
            if (const std::optional<QJsonObject> element = objectValue(elements->at(i), elementAt))
                cues.append(cue(*element, elementAt));
        }
        return cues;
    }

    Cue cue(const QJsonObject& object, const QString& path)
    {
        const std::optional<QUuid> readID = optionalUuid(object, QStringLiteral("id"), path);
        const QString name = optionalString(object, QStringLiteral("name"), path, Cue::defaultName);
        const QString fileName = optionalString(object, QStringLiteral("fileName"), path, QString());
        const double duration = optionalNumber(object, QStringLiteral("duration"), path, 0);
        const QString notes = optionalString(object, QStringLiteral("notes"), path, QString());
        const QString colorHex = optionalString(object, QStringLiteral("colorHex"), path, Cue::defaultColorHex);
        const double volume = optionalNumber(object, QStringLiteral("volume"), path, 1.0);
        const bool volumeLocked = optionalBoolean(object, QStringLiteral("volumeLocked"), path, false);
        const QString outputChannels =
            optionalString(object, QStringLiteral("outputChannels"), path, Cue::defaultOutputChannels);
        const double trimStart = optionalNumber(object, QStringLiteral("trimStart"), path, 0);
        std::optional<double> trimEnd;
        if (const std::optional<QJsonValue> value = presentMember(object, QStringLiteral("trimEnd")))
            trimEnd = number(*value, memberPath(path, QStringLiteral("trimEnd")));
        // A cue without an id gets a new one on every reading. The constructor clamps the trim
        // points to the file, and takes a missing trimEnd as the end of the file.
        return Cue(readID ? *readID : makeRandomUuid(), name, fileName, duration, notes, colorHex, volume, volumeLocked,
                   outputChannels, trimStart, trimEnd);
    }

    QList<CuePlaylist> optionalPlaylists(const QJsonObject& root, const QString& key)
    {
        QList<CuePlaylist> playlists;
        const std::optional<QJsonValue> value = presentMember(root, key);
        if (!value)
            return playlists;
        const std::optional<QJsonArray> elements = arrayValue(*value, key);
        if (!elements)
            return playlists;
        for (qsizetype i = 0; i < elements->size() && !m_failure; ++i) {
            const QString elementAt = elementPath(key, i);
            if (const std::optional<QJsonObject> element = objectValue(elements->at(i), elementAt))
                playlists.append(playlist(*element, elementAt));
        }
        return playlists;
    }

    // All three members of a playlist are required.
    CuePlaylist playlist(const QJsonObject& object, const QString& path)
    {
        CuePlaylist playlist;
        const QString cuesPath = memberPath(path, QStringLiteral("cues"));
        const QString idPath = memberPath(path, QStringLiteral("id"));
        const QString namePath = memberPath(path, QStringLiteral("name"));
        const QJsonValue id = requiredMember(object, QStringLiteral("id"), idPath);
        const QJsonValue name = requiredMember(object, QStringLiteral("name"), namePath);
        const QJsonValue cues = requiredMember(object, QStringLiteral("cues"), cuesPath);
        if (m_failure)
            return playlist;
        playlist.id = uuid(id, idPath);
        playlist.name = string(name, namePath);
        playlist.cues = cueList(cues, cuesPath);
        return playlist;
    }

    ProjectWorkspaceState optionalWorkspace(const QJsonObject& root, const QString& key)
    {
        ProjectWorkspaceState state;
        const std::optional<QJsonValue> value = presentMember(root, key);
        if (!value)
            return state;
        const std::optional<QJsonObject> members = objectValue(*value, key);
        if (!members)
            return state;
        const QJsonObject& object = *members;
        state.showPlaylistSidebar =
            optionalBoolean(object, QStringLiteral("showPlaylistSidebar"), key, state.showPlaylistSidebar);
        state.showInspector = optionalBoolean(object, QStringLiteral("showInspector"), key, state.showInspector);
        state.playlistSidebarWidth =
            optionalNumber(object, QStringLiteral("playlistSidebarWidth"), key, state.playlistSidebarWidth);
        state.audioListWidth = optionalNumber(object, QStringLiteral("audioListWidth"), key, state.audioListWidth);
        state.fadeInLocked = optionalBoolean(object, QStringLiteral("fadeInLocked"), key, state.fadeInLocked);
        state.fadeOutLocked = optionalBoolean(object, QStringLiteral("fadeOutLocked"), key, state.fadeOutLocked);
        state.crossfadeLocked = optionalBoolean(object, QStringLiteral("crossfadeLocked"), key, state.crossfadeLocked);
        state.repeatLocked = optionalBoolean(object, QStringLiteral("repeatLocked"), key, state.repeatLocked);
        state.outputDeviceLocked =
            optionalBoolean(object, QStringLiteral("outputDeviceLocked"), key, state.outputDeviceLocked);
        state.masterLocked = optionalBoolean(object, QStringLiteral("masterLocked"), key, state.masterLocked);
        return state;
    }

    std::optional<DecodingError> m_failure;
};

// Only an object whose "formatVersion" is a number equal to the integer 2 is read at all.
bool isCurrentFormat(const QJsonDocument& document)
{
    if (!document.isObject())
        return false;
    const QJsonValue version = document.object().value(QStringLiteral("formatVersion"));
    return version.isDouble() && version.toDouble() == CueProject::currentFormatVersion;
}

// Copied from one stored value: building the error variant in place inside decode() makes GCC 12
// report a false "may be used uninitialized" in optimised builds.
Expected<CueProject, ProjectDecodeError> incompatibleFormat()
{
    static const ProjectDecodeError error{ProjectPersistenceError{}};
    return error;
}

} // namespace

QString ProjectPersistenceError::description() const
{
    return QStringLiteral("このプロジェクトはQuorvel Playerのバージョン2形式ではありません。元のファイルには変更を加えていません。");
}

QString DecodingError::description() const
{
    return QStringLiteral("プロジェクトファイルの「%1」を読み込めませんでした。%2").arg(codingPath, message);
}

QString EncodingError::description() const
{
    return QStringLiteral("プロジェクトを書き出せませんでした。「%1」の値が有限の数ではありません。").arg(codingPath);
}

QString describe(const ProjectDecodeError& error)
{
    return std::visit([](const auto& e) { return e.description(); }, error);
}

namespace ProjectPersistence {

// The document is written by QJsonDocument in its indented form: four spaces per level, one
// member per line, `"key": value`. QJsonObject keeps its keys ordered by UTF-16 code unit,
// which for these ASCII keys is ascending character-code order. Numbers are written in their
// shortest round-trip spelling, so an integral value appears without a fractional part (2, not
// 2.0) and every double reads back unchanged.
Expected<QByteArray, EncodingError> encode(const CueProject& project)
{
    ProjectWriter writer;
    const QJsonObject root = writer.project(project);
    if (writer.failure())
        return *writer.failure();
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// QJsonDocument refuses numbers outside the range of a double (1e400) and documents nested more
// than 1024 levels deep with a parse error, so neither reaches the record reader.
Expected<CueProject, ProjectDecodeError> decode(const QByteArray& bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return ProjectDecodeError(JsonParseError{parseError.errorString(), parseError.offset});
    if (!isCurrentFormat(document))
        return incompatibleFormat();
    ProjectReader reader;
    CueProject project = reader.project(document.object());
    if (reader.failure())
        return ProjectDecodeError(*reader.failure());
    return project;
}

} // namespace ProjectPersistence

} // namespace quorvel
