#pragma once

#include "CueProject.h"

#include <QString>
#include <QUuid>

#include <optional>

// The edits that the crash test's child process saves, one generation after another. Both the
// child and the test apply them, so the test knows exactly which document every generation is
// and can tell a complete old or new version from anything else.
namespace SaveCrashScript {

// The project stops growing here so that late saves stay as quick as early ones.
inline constexpr qsizetype maximumCueCount = 300;

inline QString audioFileName(qsizetype index)
{
    return QStringLiteral("cue-%1.wav").arg(index);
}

// Cue ids are derived from the index so that the child and the test build the same cues.
inline QUuid cueID(qsizetype index)
{
    static const QUuid space(QStringLiteral("{6f1d4a52-2c1e-4d0b-9a57-1d3c5e7f9b21}"));
    return QUuid::createUuidV5(space, QStringLiteral("cue-%1").arg(index));
}

// Applies generation `generation` (1, 2, ...) to the document holding generation - 1: two of
// three generations add a cue until the project is full, the others change a cue's values; every
// generation also changes project values and the selection. Returns the audio file name of an
// added cue, which must exist in "Audio" before the document that names it is saved.
inline std::optional<QString> advance(quorvel::CueProject& project, int generation)
{
    std::optional<QString> addedFile;
    const qsizetype count = project.cues.size();
    qsizetype touched = 0;
    if (count == 0 || (count < maximumCueCount && generation % 3 != 0)) {
        const double duration = 10.0 + double(count);
        addedFile = audioFileName(count);
        project.cues.append(quorvel::Cue(cueID(count), QStringLiteral("キュー %1").arg(count), *addedFile, duration,
                                         QStringLiteral("generation %1").arg(generation),
                                         QStringLiteral("#%1").arg(0x102030 + count * 77, 6, 16, QLatin1Char('0')).toUpper(),
                                         1.0, count % 2 == 1, QStringLiteral("1\u20132"), 0.0));
        touched = count;
    } else {
        touched = generation % count;
        quorvel::Cue& cue = project.cues[touched];
        cue.volume = double(generation % 30) / 10.0 + 0.05;
        cue.notes = QStringLiteral("generation %1").arg(generation);
        cue.trimStart = double(generation % 5);
        cue.trimEnd = cue.duration - 1.0;
    }
    project.fadeInDuration = double(generation % 200) / 10.0;
    project.workspaceState.audioListWidth = 180.0 + double(generation % 300);
    project.selectedCueID = project.cues.at(touched).id;
    for (quorvel::CuePlaylist& playlist : project.playlists)
        if (project.activePlaylistID && playlist.id == *project.activePlaylistID)
            playlist.cues = project.cues;
    return addedFile;
}

} // namespace SaveCrashScript
