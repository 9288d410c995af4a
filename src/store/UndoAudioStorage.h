#pragma once

#include "CueProject.h"
#include "StoreError.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

namespace quorvel {

// The audio files of one package's "Audio" folder as undo and redo move them: a file its edit
// no longer uses is set aside into that step's backup folder in the undo storage beside
// "Audio", and comes back from there when a step needs it again. Waveform caches go with their
// files. It keeps no state beyond the folder; the undo history says which backup folder is whose.
class UndoAudioStorage {
public:
    explicit UndoAudioStorage(QString audioDirectory);

    // The undo storage folder (".QuorvelPlayerUndo" beside "Audio").
    QString folder() const;
    // Removes the whole undo storage, whatever a previous session left there.
    void removeAll() const;

    // Moves a file out of "Audio" into `backupFolder`; nothing to do when "Audio" lacks it.
    Expected<void, FileError> setAside(const QString& fileName, const QString& backupFolder) const;
    // Copies a file set aside (in any step) back into "Audio" when "Audio" lacks it. A copy: the
    // step that set it aside still needs it to undo its edit. Fails only when the copy does.
    Expected<void, FileError> bringBack(const QString& fileName) const;

    // The file moves of going from a state using `current` to one using `wanted`: each wanted
    // file missing from "Audio" comes back from `wantedBackup`, each file only `current` uses
    // goes to `reverseBackup`, in name order. On a failure every move made goes back and
    // `reverseBackup` is removed.
    StoreResult exchange(const QSet<QString>& current, const QSet<QString>& wanted,
                                        const QString& wantedBackup, const QString& reverseBackup) const;

    // Puts "Audio" back as the saved project needs it: its files that undo storage holds are
    // copied back, and the files only `current` uses (imported since) are removed.
    StoreResult restoreSaved(const CueProject& saved, const CueProject& current) const;

    // Copies each file of `restorable` (name to its place in undo storage) into "Audio"; on a
    // failure the copies made are removed again.
    StoreResult restore(const QMap<QString, QString>& restorable) const;

private:
    // Removes a file of "Audio" and its waveform cache.
    void remove(const QString& fileName) const;

    QString m_audioDirectory;
};

} // namespace quorvel
