/*
 * Keeps one project in memory, together with the paths it is read from and written to, and signals
 * its changes. An edit registers an undo step, changes a copy, assigns it and compares the result
 * with the last saved snapshot. Opening or creating a project saves the current one first; these
 * and saving under a new name end in adopt, which switches paths, project, selection and snapshot
 * together. Closing goes back to a placeholder and the fallback paths. The assign functions stay
 * silent when the value is equal, so callers need not check.
 */
#include "CueProjectStore.h"

#include "FileSystem.h"
#include "ProjectEdits.h"
#include "ProjectPackageLayout.h"
#include "ProjectPackageReader.h"
#include "ProjectPackageRename.h"
#include "ProjectPackageWriter.h"

#include <QDir>
#include <QStandardPaths>

namespace quorvel {

namespace {

QString defaultApplicationSupportFolder()
{
    QString location = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (location.isEmpty())
        location = QDir::homePath() + QStringLiteral("/.local/share");
    return location;
}

} // namespace

CueProjectStore::CueProjectStore(const std::optional<QString>& applicationSupportFolder, const MonotonicClock* clock,
                                 QObject* parent)
    : QObject(parent)
    , m_undo(clock ? *clock : MonotonicClock::system())
{
    m_supportFolder = FileSystem::joined(FileSystem::standardized(applicationSupportFolder.value_or(defaultApplicationSupportFolder())),
                                         supportFolderName);
    // With "/tmp/x" as the given folder this is "/tmp/x/Quorvel Player/current-project.json".
    m_fallbackProjectFileURL = FileSystem::joined(m_supportFolder, QStringLiteral("current-project.json"));
    m_fallbackAudioDirectory = FileSystem::joined(m_supportFolder, ProjectPackageLayout::audioFolderName);
    m_projectFileURL = m_fallbackProjectFileURL;
    m_audioDirectory = m_fallbackAudioDirectory;
    m_project = makePlaceholderProject();
    m_selectedCueID.reset();
    // Has to follow the assignment of m_audioDirectory, from which the storage is built.
    undoAudioStorage().removeAll();
}

CueProject CueProjectStore::makePlaceholderProject()
{
    return CueProject::makeNew(placeholderProjectName);
}

// MARK: observable assignments

void CueProjectStore::publish(const ProjectChangeNotice& change)
{
    // Both signals go out after m_project has its new value, so a listener that reads project()
    // sees the state the notice describes.
    emit projectChanged();
    emit projectChangedIn(change);
}

void CueProjectStore::assignProject(const CueProject& project)
{
    if (m_project == project)
        return;
    // Computed before the assignment, while the old value is still there to compare with.
    const ProjectChangeNotice change = ProjectChangeNotice::between(m_project, project);
    m_project = project;
    publish(change);
}

void CueProjectStore::assignSelectedCueID(const std::optional<QUuid>& id)
{
    if (m_selectedCueID == id)
        return;
    m_selectedCueID = id;
    emit selectedCueIDChanged();
}

void CueProjectStore::assignCopiedCue(const std::optional<Cue>& cue)
{
    if (m_copiedCue == cue)
        return;
    m_copiedCue = cue;
    emit copiedCueChanged();
}

void CueProjectStore::assignProjectPackageURL(const std::optional<QString>& url)
{
    if (m_projectPackageURL == url)
        return;
    m_projectPackageURL = url;
    emit projectPackageURLChanged();
}

void CueProjectStore::assignIsProjectOpen(bool open)
{
    if (m_isProjectOpen == open)
        return;
    m_isProjectOpen = open;
    emit isProjectOpenChanged();
}

void CueProjectStore::assignCanUndo(bool value)
{
    if (m_canUndo == value)
        return;
    m_canUndo = value;
    emit canUndoChanged();
}

void CueProjectStore::assignCanRedo(bool value)
{
    if (m_canRedo == value)
        return;
    m_canRedo = value;
    emit canRedoChanged();
}

void CueProjectStore::assignHasUnsavedChanges(bool value)
{
    if (m_hasUnsavedChanges == value)
        return;
    m_hasUnsavedChanges = value;
    emit hasUnsavedChangesChanged();
}

void CueProjectStore::incrementLoadRevision()
{
    ++m_projectLoadRevision;
    emit projectLoadRevisionChanged();
    // Sent even if the loaded project equals the former one, a case in which assignProject
    // publishes nothing.
    emit projectChangedIn(ProjectChangeNotice::loaded());
}

// MARK: direct changes

void CueProjectStore::editProject(const std::optional<QString>& undoKey, const ProjectChange& change)
{
    registerUndo(undoKey);
    // Copied after registering: registering can write the selection into the project.
    CueProject project = m_project;
    // The change works on a copy, so m_project still holds the old value when assignProject
    // compares the two.
    change(project);
    assignProject(project);
    scheduleSave();
}

void CueProjectStore::correctProject(const ProjectChange& change)
{
    CueProject project = m_project;
    change(project);
    assignProject(project);
    scheduleSave();
}

QString CueProjectStore::audioPath(const Cue& cue) const
{
    return m_audioDirectory + QLatin1Char('/') + cue.fileName;
}

UndoAudioStorage CueProjectStore::undoAudioStorage() const
{
    // Built anew on each call, so it follows m_audioDirectory when a package is opened, renamed or
    // closed. Code that needs the old package's storage must run before that switch.
    return UndoAudioStorage(m_audioDirectory);
}

void CueProjectStore::setSelectedCueID(const std::optional<QUuid>& id)
{
    assignSelectedCueID(id);
    // The selection is held twice, in m_selectedCueID and in the project. They are compared on
    // their own because the project's can lag behind even when the assignment above changed
    // nothing. The write bypasses editProject, so no undo step is registered.
    if (m_project.selectedCueID != m_selectedCueID) {
        m_project.selectedCueID = m_selectedCueID;
        publish(ProjectChangeNotice::selectionMoved());
        if (!m_isPerformingUndo)
            scheduleSave();
    }
}

void CueProjectStore::setLastError(const QString& title, const QString& message)
{
    // Each half signals only its own change. When both change, the title's signal goes out while
    // m_lastError still has the former message.
    if (m_lastErrorTitle != title) {
        m_lastErrorTitle = title;
        emit lastErrorTitleChanged();
    }
    if (m_lastError != message) {
        m_lastError = message;
        emit lastErrorChanged();
    }
}

void CueProjectStore::clearLastError()
{
    if (m_lastErrorTitle) {
        m_lastErrorTitle.reset();
        emit lastErrorTitleChanged();
    }
    if (m_lastError) {
        m_lastError.reset();
        emit lastErrorChanged();
    }
}

// MARK: unsaved state and saving

void CueProjectStore::synchronizeActivePlaylist()
{
    // storeWorkingCopy changes m_project in place, so the old value is kept aside for the notice.
    const CueProject before = m_project;
    if (ProjectEdits::storeWorkingCopy(m_project))
        publish(ProjectChangeNotice::between(before, m_project));
}

void CueProjectStore::writeSelectionIntoDocument()
{
    if (m_project.selectedCueID != m_selectedCueID) {
        m_project.selectedCueID = m_selectedCueID;
        publish(ProjectChangeNotice::selectionMoved());
    }
}

void CueProjectStore::synchronizeDocument()
{
    synchronizeActivePlaylist();
    writeSelectionIntoDocument();
}

void CueProjectStore::recomputeUnsavedState()
{
    // Without this, edits still lying only in the working copy would be missing from the
    // comparison below.
    synchronizeDocument();
    // No snapshot means there is nothing to compare with: an open project then counts as unsaved,
    // and no project does not.
    if (!m_savedProjectSnapshot)
        assignHasUnsavedChanges(m_isProjectOpen);
    else
        assignHasUnsavedChanges(m_project != *m_savedProjectSnapshot);
}

void CueProjectStore::scheduleSave()
{
    if (!m_isProjectOpen || m_isPerformingUndo)
        return;
    recomputeUnsavedState();
}

StoreResult CueProjectStore::save()
{
    if (!m_isProjectOpen)
        return {};
    synchronizeDocument();
    if (auto saved = ProjectPackageWriter::saveProject(m_project, m_projectFileURL, m_audioDirectory); !saved)
        return saved;
    // Taken only after the write succeeded; a failed save leaves the old snapshot and the unsaved
    // flag standing. It matches what was written because the document was synchronized beforehand.
    m_savedProjectSnapshot = m_project;
    assignHasUnsavedChanges(false);
    return {};
}

StoreResult CueProjectStore::saveBeforeReplacing()
{
    if (!m_isProjectOpen)
        return {};
    // Brings the flag up to date, and it is read before save() can clear it.
    scheduleSave();
    const bool hadUnsavedChanges = m_hasUnsavedChanges;
    StoreResult saved = save();
    // save() writes even when nothing changed. An unmodified project whose disk has gone therefore
    // does not keep the user from opening another one.
    if (!saved && hadUnsavedChanges)
        return saved;
    return {};
}

// MARK: lifecycle

StoreResult CueProjectStore::createNewProject(const QString& location)
{
    if (auto saved = saveBeforeReplacing(); !saved)
        return saved;

    const QString package = ProjectPackageLayout::withPackageExtension(location);
    QString name = FileSystem::baseName(package);
    if (name.isEmpty())
        name = newProjectFallbackName;
    const CueProject project = CueProject::makeNew(name);

    // No audio folder is given, as a new project has no files to bring along. The package is
    // written before adopt, so a failure here leaves the current project open.
    if (auto written = ProjectPackageWriter::writePackage(project, std::nullopt, package); !written)
        return written;
    adopt(package, project, std::nullopt, true);
    return {};
}

Expected<ProjectPackageReader::OpenedPackage, StoreError> CueProjectStore::readForReplacing(const QString& package)
{
    // A package that cannot be read ends the call here, before the current project is saved or
    // replaced.
    auto opened = ProjectPackageReader::read(package);
    if (!opened)
        return opened.error();
    if (auto saved = saveBeforeReplacing(); !saved)
        return saved.error();
    return opened;
}

bool CueProjectStore::isOpenPackage(const QString& package) const
{
    return m_isProjectOpen && m_projectPackageURL && FileSystem::isSameItem(package, *m_projectPackageURL);
}

StoreResult CueProjectStore::openProject(const QString& packageLocation)
{
    const QString package = FileSystem::standardized(packageLocation);
    if (isOpenPackage(package))
        return saveBeforeReplacing();
    auto opened = readForReplacing(package);
    if (!opened)
        return opened.error();
    // Files that a session ended before saving left in the undo storage go back into "Audio"
    // before adopting clears that storage.
    if (auto restored = UndoAudioStorage(ProjectPackageLayout::audioFolder(package)).restore(opened->restorableAudio);
        !restored)
        return restored;
    // No selection is passed on, so adopt takes the one stored in the project or else the first
    // cue. The errors above return before this point, with the former project still open.
    adopt(package, opened->project, std::nullopt, true);
    return {};
}

StoreResult CueProjectStore::openProjectForPlaybackOnly(const QString& packageLocation)
{
    const QString package = FileSystem::standardized(packageLocation);
    if (isOpenPackage(package))
        return saveBeforeReplacing();
    auto opened = readForReplacing(package);
    if (!opened)
        return opened.error();
    // The history belongs to the project being replaced; the new package's own undo storage is
    // left alone (adopting with clearUndo would remove it).
    clearUndoHistory();
    adopt(package, opened->project, std::nullopt, false);
    return {};
}

void CueProjectStore::adopt(const QString& package, const CueProject& project, const std::optional<QUuid>& selection,
                            bool clearUndo)
{
    // Must run while m_audioDirectory still names the old package, whose storage goes with the
    // history. The removal at the end of this function concerns the new package's storage.
    if (clearUndo)
        clearUndoHistory();
    // Both paths change before the first signal below, so a listener that calls audioPath already
    // gets the new folder.
    m_projectFileURL = ProjectPackageLayout::projectFile(package);
    m_audioDirectory = ProjectPackageLayout::audioFolder(package);
    assignIsProjectOpen(true);
    assignProjectPackageURL(package);
    assignCopiedCue(std::nullopt);
    assignProject(project);

    // Looked up in m_project, hence after assignProject; an index below 0 means the cue is not
    // there.
    const bool selectionExists = selection && ProjectEdits::indexOfCue(m_project.cues, *selection) >= 0;
    assignSelectedCueID(selectionExists ? selection : restoredSelection());
    // Comes before the snapshot. If the stored selection names a missing cue and the first cue is
    // chosen instead, the snapshot already contains that choice and the project does not open as
    // changed.
    writeSelectionIntoDocument();

    m_savedProjectSnapshot = m_project;
    assignHasUnsavedChanges(false);
    // Announced once paths, selection and snapshot are in place, so that followers reload from a
    // finished state.
    incrementLoadRevision();
    // Linux file managers have no per-folder document icon that the package could carry
    // without writing into it, so the package keeps the desktop's folder icon.
    if (clearUndo)
        undoAudioStorage().removeAll();
}

std::optional<QUuid> CueProjectStore::restoredSelection() const
{
    if (m_project.selectedCueID && ProjectEdits::indexOfCue(m_project.cues, *m_project.selectedCueID) >= 0)
        return m_project.selectedCueID;
    return ProjectEdits::firstCueID(m_project.cues);
}

StoreResult CueProjectStore::closeProject()
{
    if (!m_isProjectOpen)
        return {};
    // Stricter than saveBeforeReplacing: any failed save keeps the project open, even one without
    // unsaved changes.
    if (auto saved = save(); !saved)
        return saved;
    returnToNoProject();
    return {};
}

StoreResult CueProjectStore::discardChangesAndCloseProject()
{
    if (!m_isProjectOpen)
        return {};
    if (m_savedProjectSnapshot) {
        // Gives restoreSaved the project with its current working copy, not an older state of the
        // active playlist.
        synchronizeActivePlaylist();
        // Must precede returnToNoProject, which clears the undo storage and with it the files set
        // aside there. On failure the project stays open with its edits.
        if (auto restored = undoAudioStorage().restoreSaved(*m_savedProjectSnapshot, m_project); !restored)
            return restored;
    }
    returnToNoProject();
    return {};
}

void CueProjectStore::returnToNoProject()
{
    // Comes before the paths change, for the same reason as in adopt.
    clearUndoHistory();
    m_projectFileURL = m_fallbackProjectFileURL;
    m_audioDirectory = m_fallbackAudioDirectory;
    assignIsProjectOpen(false);
    assignProjectPackageURL(std::nullopt);
    assignProject(makePlaceholderProject());
    assignSelectedCueID(std::nullopt);
    assignCopiedCue(std::nullopt);
    writeSelectionIntoDocument();
    // Dropped, not set to the placeholder: with no snapshot the unsaved state simply follows
    // m_isProjectOpen, which is false now.
    m_savedProjectSnapshot.reset();
    assignHasUnsavedChanges(false);
    incrementLoadRevision();
}

QString CueProjectStore::projectWindowTitle() const
{
    if (!m_isProjectOpen)
        return QStringLiteral("Quorvel Player");
    // The package's file name wins over the name stored in the project, which is used only when
    // there is no package location.
    const QString title = m_projectPackageURL ? FileSystem::baseName(*m_projectPackageURL) : m_project.name;
    return title.isEmpty() ? QStringLiteral("Quorvel Player") : title;
}

QString CueProjectStore::suggestedProjectFileName() const
{
    QString name = m_projectPackageURL ? FileSystem::baseName(*m_projectPackageURL) : m_project.name;
    if (name.isEmpty())
        name = QStringLiteral("Quorvel Playerプロジェクト");
    return name + QStringLiteral(".qvp");
}

// MARK: save-as and rename

StoreResult CueProjectStore::saveProjectAs(const QString& location)
{
    synchronizeActivePlaylist();
    const QString destination = ProjectPackageLayout::withPackageExtension(location);
    // Saving onto the open package is a plain save; writing a package there would make its audio
    // folder both source and destination.
    if (m_projectPackageURL && destination == FileSystem::standardized(*m_projectPackageURL))
        return save();

    // Only the copy gets the new name, so a failed write leaves the open project as it was. The
    // former package is not saved here and keeps its last saved state.
    CueProject copy = m_project;
    copy.name = FileSystem::baseName(destination);
    if (auto written = ProjectPackageWriter::writePackage(copy, m_audioDirectory, destination); !written)
        return written;
    // The selection is handed over explicitly and the undo history is kept, unlike when a project
    // is opened.
    adopt(destination, copy, m_selectedCueID, false);
    return {};
}

StoreResult CueProjectStore::renameProject(const QString& requestedName)
{
    if (!m_isProjectOpen || !m_projectPackageURL)
        return {};

    const QString current = FileSystem::standardized(*m_projectPackageURL);
    // An unusable name is refused here, before anything in memory or on disk has changed.
    const auto target = ProjectPackageRename::target(current, requestedName);
    if (!target)
        return target.error();

    const CueProject kept = m_project;
    // Takes the new name back, in memory and in the package at its old place. The result of this
    // save is dropped, since the caller needs the error that came first. Package errors pass
    // through as they are; other kinds become projectRenameFailed.
    auto fail = [&](const StoreError& error) -> StoreResult {
        assignProject(kept);
        (void)save();
        if (std::holds_alternative<ProjectPackageError>(error))
            return error;
        return StoreError(ProjectPackageError::projectRenameFailed());
    };

    // The name is saved inside the package before the folder moves, so a failure up to then can be
    // reversed at the old path.
    CueProject renamed = m_project;
    renamed.name = target->name;
    assignProject(renamed);
    if (auto saved = save(); !saved)
        return fail(saved.error());

    // Used instead of adopt because project, selection, copied cue and undo steps all stay; only
    // the locations change, and the history is told the new audio folder.
    auto followPackage = [&] {
        m_projectFileURL = ProjectPackageLayout::projectFile(target->package);
        m_audioDirectory = ProjectPackageLayout::audioFolder(target->package);
        assignProjectPackageURL(target->package);
        m_undo.relocate(m_audioDirectory);
        m_savedProjectSnapshot = m_project;
        assignHasUnsavedChanges(false);
        incrementLoadRevision();
    };
    // The paths can be equal when only the stored name differs from the package's; then there is
    // nothing to move.
    if (current != target->package) {
        if (auto moved = ProjectPackageRename::move(current, target->package); !moved) {
            // Still at the old path, so the old name can be written back there.
            if (moved.error().stayedInPlace)
                return fail(moved.error().error);
            // The package cannot go back: the store follows it where it is.
            followPackage();
            return StoreError(ProjectPackageError::projectRenameFailed());
        }
    }
    followPackage();
    return {};
}

} // namespace quorvel
