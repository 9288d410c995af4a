#pragma once

#include "CueProject.h"
#include "MonotonicClock.h"
#include "ProjectChangeNotice.h"
#include "ProjectPackageReader.h"
#include "StoreError.h"
#include "UndoAudioStorage.h"
#include "UndoHistory.h"
#include "UndoState.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

// The one owner of the open project: its package on disk, opening, creating, saving, renaming
// and closing, the selection, the cue clipboard and the undo history. It holds the document
// state and publishes every change of it; the work itself lies in plain parts it calls:
// ProjectEdits (the edits of the project value), UndoHistory and UndoAudioStorage (the steps and
// the files they move), AudioImport, and ProjectPackageReader, ProjectPackageWriter and
// ProjectPackageRename (the package on the disk). Main thread only; every file operation runs
// synchronously inside the call that needs it.
class CueProjectStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(quorvel::CueProject project READ project NOTIFY projectChanged)
    Q_PROPERTY(std::optional<QUuid> selectedCueID READ selectedCueID WRITE setSelectedCueID NOTIFY selectedCueIDChanged)
    Q_PROPERTY(std::optional<QString> lastErrorTitle READ lastErrorTitle NOTIFY lastErrorTitleChanged)
    Q_PROPERTY(std::optional<QString> lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(std::optional<quorvel::Cue> copiedCue READ copiedCue NOTIFY copiedCueChanged)
    Q_PROPERTY(std::optional<QString> projectPackageURL READ projectPackageURL NOTIFY projectPackageURLChanged)
    Q_PROPERTY(int projectLoadRevision READ projectLoadRevision NOTIFY projectLoadRevisionChanged)
    Q_PROPERTY(bool isProjectOpen READ isProjectOpen NOTIFY isProjectOpenChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChanged)
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY canRedoChanged)
    Q_PROPERTY(bool hasUnsavedChanges READ hasUnsavedChanges NOTIFY hasUnsavedChangesChanged)

public:
    static inline const QString supportFolderName = QStringLiteral("Quorvel Player");
    static inline const QString placeholderProjectName = QStringLiteral("プロジェクトを開いてください");
    static inline const QString newProjectFallbackName = QStringLiteral("新規プロジェクト");

    // Changes with the same undo key closer together than this form one undo step.
    static constexpr std::chrono::milliseconds undoCoalescingWindow = UndoHistory::coalescingWindow;

    // Starts with no project open. The support folder is `applicationSupportFolder` or the
    // user's XDG data location, plus "Quorvel Player". `clock` measures the undo combining
    // window (the system clock when none is given; it must outlive the store).
    explicit CueProjectStore(const std::optional<QString>& applicationSupportFolder = std::nullopt,
                             const MonotonicClock* clock = nullptr, QObject* parent = nullptr);

    const CueProject& project() const { return m_project; }
    std::optional<QUuid> selectedCueID() const { return m_selectedCueID; }
    std::optional<QString> lastErrorTitle() const { return m_lastErrorTitle; }
    std::optional<QString> lastError() const { return m_lastError; }
    std::optional<Cue> copiedCue() const { return m_copiedCue; }
    std::optional<QString> projectPackageURL() const { return m_projectPackageURL; }
    int projectLoadRevision() const { return m_projectLoadRevision; }
    bool isProjectOpen() const { return m_isProjectOpen; }
    bool canUndo() const { return m_canUndo; }
    bool canRedo() const { return m_canRedo; }
    bool hasUnsavedChanges() const { return m_hasUnsavedChanges; }

    // Where the store reads and writes now: the open package's, or the fallback locations.
    QString projectFileURL() const { return m_projectFileURL; }
    QString audioDirectory() const { return m_audioDirectory; }
    QString supportFolder() const { return m_supportFolder; }

    using ProjectChange = std::function<void(CueProject&)>;
    // The one way to change the document: records the undo step (changes with the same key close
    // together form one step), applies `change` to a copy, publishes it and recomputes the unsaved
    // state.
    void editProject(const std::optional<QString>& undoKey, const ProjectChange& change);
    // A correction of stored values the operator did not make (a value brought into its range):
    // published and saved like an edit, but no undo step.
    void correctProject(const ProjectChange& change);
    // Where a cue's file lies: in the open package's audio folder.
    QString audioPath(const Cue& cue) const;
    // Selecting a cue also writes it into the document (the selection is saved with it).
    void setSelectedCueID(const std::optional<QUuid>& id);
    // The error pair shown by the window; always set together.
    void setLastError(const QString& title, const QString& message);
    void clearLastError();

    StoreResult createNewProject(const QString& location);
    // Opening the package that is already open, however its location is spelled, replaces
    // nothing: the project stays as it is in memory, unsaved edits and undo history included, and
    // is saved as before opening any other package. Reading it again would bring back the state
    // before those edits, and the next save would write that over them.
    StoreResult openProject(const QString& packageLocation);
    // Opens a package only to play it (a rehearsal from a terminal): the reading and checks of
    // openProject, but nothing on disk changes — no audio is brought back from the package's undo
    // storage and that storage stays as it is, so a cue whose file only the undo storage holds
    // cannot be played. The caller must not save the package. Given the package that is open, it
    // does what openProject does.
    StoreResult openProjectForPlaybackOnly(const QString& packageLocation);
    StoreResult closeProject();
    // Closes without saving, first putting the audio folder back as the saved project needs it.
    StoreResult discardChangesAndCloseProject();

    QString projectWindowTitle() const;
    QString suggestedProjectFileName() const;

    // Recomputes hasUnsavedChanges; writes nothing.
    void scheduleSave();
    StoreResult save();
    StoreResult saveProjectAs(const QString& location);
    StoreResult renameProject(const QString& requestedName);

    // Undo and redo. registerUndo comes before every undoable change to `project`; editProject and
    // the editing operations call it themselves.
    void registerUndo(const std::optional<QString>& coalescingKey = std::nullopt);
    StoreResult undoLastChange();
    StoreResult redoLastChange();

    // Copies the playable files into the audio folder and adds a cue for each, as one undo
    // step; problems are reported through the error pair.
    void importAudioFiles(const QStringList& locations);

    // Editing operations; each records its undo step (or not) and recomputes the unsaved state.
    void createPlaylist();
    void selectPlaylist(const std::optional<QUuid>& playlistID);
    void renameActivePlaylist(const QString& name);
    void deleteActivePlaylist();
    QString activePlaylistName() const;
    void moveCue(const QUuid& id, const QUuid& targetID, bool placeAfter);
    void moveCues(const QList<int>& indices, int destination);
    void copyCue(const QUuid& id);
    void copySelectedCue();
    bool canCopySelectedCue() const;
    void pasteCopiedCue();
    bool canPasteCue() const;
    void copyCueToPlaylist(const QUuid& id, const QUuid& playlistID);
    void deleteSelectedCue();
    using CueChange = std::function<void(Cue&)>;
    void updateSelectedCue(const std::optional<QString>& coalescingKey, const CueChange& change);
    void updateCue(const QUuid& id, const std::optional<QString>& coalescingKey, const CueChange& change);
    std::optional<Cue> selectedCue() const;
    std::optional<Cue> cue(const QUuid& id) const;
signals:
    void projectChanged();
    // What changed, with every projectChanged, and once more on its own (after
    // projectLoadRevisionChanged) when a project is put in place: followers act on it.
    void projectChangedIn(const quorvel::ProjectChangeNotice& change);
    void selectedCueIDChanged();
    void lastErrorTitleChanged();
    void lastErrorChanged();
    void copiedCueChanged();
    void projectPackageURLChanged();
    void projectLoadRevisionChanged();
    void isProjectOpenChanged();
    void canUndoChanged();
    void canRedoChanged();
    void hasUnsavedChangesChanged();

private:
    // The location names the package that is open, however it is spelled.
    bool isOpenPackage(const QString& package) const;
    void adopt(const QString& package, const CueProject& project, const std::optional<QUuid>& selection,
               bool clearUndo);
    // Saves the open project before another replaces it. A failure matters only when there
    // are unsaved changes: they would be lost, so the caller must stop.
    StoreResult saveBeforeReplacing();
    // Reads a package to open (changing nothing on disk), then saves the project it replaces.
    Expected<ProjectPackageReader::OpenedPackage, StoreError> readForReplacing(const QString& package);
    void returnToNoProject();
    void recomputeUnsavedState();
    // Puts the working copy into the active playlist, and the selection into the document.
    void synchronizeDocument();
    void synchronizeActivePlaylist();
    void writeSelectionIntoDocument();
    std::optional<QUuid> restoredSelection() const;
    static CueProject makePlaceholderProject();

    // The undo storage of the package open now.
    UndoAudioStorage undoAudioStorage() const;
    // Sets a file the edit just made no longer used aside into the edit's undo step.
    void stageAudioForUndo(const QString& fileName);
    // A pasted or copied cue may use a file that a deletion set aside; it goes back into "Audio".
    void bringBackAudioSetAside(const QString& fileName);
    Expected<UndoState, StoreError> transition(const UndoState& target);

    // Every change of `project` is announced here, once, with what it touched.
    void publish(const ProjectChangeNotice& change);
    void assignProject(const CueProject& project);
    void assignSelectedCueID(const std::optional<QUuid>& id);
    void assignCopiedCue(const std::optional<Cue>& cue);
    void assignProjectPackageURL(const std::optional<QString>& url);
    void assignIsProjectOpen(bool open);
    void assignCanUndo(bool value);
    void assignCanRedo(bool value);
    // canUndo and canRedo as the history now has them.
    void publishUndoAvailability();
    // Drops the whole history and its storage.
    void clearUndoHistory();
    void assignHasUnsavedChanges(bool value);
    void incrementLoadRevision();

    CueProject m_project;
    std::optional<QUuid> m_selectedCueID;
    std::optional<QString> m_lastErrorTitle;
    std::optional<QString> m_lastError;
    std::optional<Cue> m_copiedCue;
    std::optional<QString> m_projectPackageURL;
    int m_projectLoadRevision = 0;
    bool m_isProjectOpen = false;
    bool m_canUndo = false;
    bool m_canRedo = false;
    bool m_hasUnsavedChanges = false;

    QString m_supportFolder;
    QString m_fallbackProjectFileURL;
    QString m_fallbackAudioDirectory;
    QString m_projectFileURL;
    QString m_audioDirectory;
    UndoHistory m_undo;
    bool m_isPerformingUndo = false;
    std::optional<CueProject> m_savedProjectSnapshot;
};

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::CueProject)
Q_DECLARE_METATYPE(quorvel::Cue)
