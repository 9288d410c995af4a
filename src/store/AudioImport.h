#pragma once

#include "Cue.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// Brings audio files into a package: each playable file is copied into "Audio" under a name no
// file there has yet, and becomes a new cue with the default settings.
class AudioImport {
public:
    static inline const QString failedTitle = QStringLiteral("音源を追加できません");
    static inline const QString partlyFailedTitle = QStringLiteral("一部の音源を追加できません");
    static inline const QString advice = QStringLiteral("対応している音声ファイルか確認してください。");

    explicit AudioImport(QString audioDirectory);

    // The cue for the copied file; none when the file is not a regular, decodable file or the
    // copy fails (no partial copy stays then).
    std::optional<Cue> importFile(const QString& location) const;
    // Where a file of this name goes: "kick.wav", else "kick-2.wav", "kick-3.wav"...
    QString uniqueDestination(const QString& fileName) const;

    // The advice and the first three names that could not be added, with the count of the rest.
    static QString failedNamesMessage(const QStringList& names);

private:
    QString m_audioDirectory;
};

} // namespace quorvel
