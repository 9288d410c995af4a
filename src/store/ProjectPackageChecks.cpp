/*
 * Brings the values of a project into range and compares the audio names it refers to with what
 * lies in an audio folder. The names of the working copy and the playlists are gathered into one
 * set, which is tested as plain text by checkReferencedNames and against the disk by
 * inspectAudioStorage. checkAudioStorage turns the resulting report into a single error. The
 * repair works on its own copy of the project and touches no file.
 */
#include "ProjectPackageChecks.h"

#include "DecibelScale.h"
#include "FadeDuration.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace quorvel::ProjectPackageChecks {

namespace {

namespace fs = std::filesystem;

QStringList sorted(QStringList names)
{
    // The names come out of a QSet, whose iteration order is unspecified; sorting makes equal
    // projects give equal reports.
    std::sort(names.begin(), names.end());
    return names;
}

double clampOr(double value, double low, double high, double nonFinite)
{
    // Tested before the clamp because NaN fails every comparison and would pass through std::clamp
    // unchanged. Infinity also takes the fallback: an infinite cue volume becomes 1.0, not the
    // maximum.
    if (!std::isfinite(value))
        return nonFinite;
    return std::clamp(value, low, high);
}

void repairCue(Cue& cue)
{
    // The duration is settled first because it is the upper bound for both trims, and std::clamp
    // requires that the bound is not below 0.
    if (!std::isfinite(cue.duration) || cue.duration < 0)
        cue.duration = 0;
    cue.volume = clampOr(cue.volume, 0, DecibelScale::maximumCueVolume, 1.0);
    cue.trimStart = clampOr(cue.trimStart, 0, cue.duration, 0);
    // Leaves 0 <= trimStart <= trimEnd <= duration. With a duration of 10 and a start of 4, an end
    // of 2 becomes 4 and an end of 15 becomes 10.
    if (!std::isfinite(cue.trimEnd))
        cue.trimEnd = cue.duration;
    else
        cue.trimEnd = std::min(std::max(cue.trimStart, cue.trimEnd), cue.duration);
}

fs::path toPath(const QString& path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

} // namespace

bool isSafeAudioFileName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Only the whole names "." and ".." are refused above, so "a..b" passes. Without a slash, a
    // name joined to a folder stays directly inside it.
    return !name.contains(QLatin1Char('/'));
}

QSet<QString> referencedFileNames(const CueProject& project)
{
    QSet<QString> names;
    for (const Cue& cue : project.cues)
        names.insert(cue.fileName);
    for (const CuePlaylist& playlist : project.playlists)
        for (const Cue& cue : playlist.cues)
            names.insert(cue.fileName);
    return names;
}

QStringList unsafeReferencedNames(const CueProject& project)
{
    QStringList unsafe;
    for (const QString& name : referencedFileNames(project))
        if (!isSafeAudioFileName(name))
            unsafe.append(name);
    return sorted(unsafe);
}

Expected<void, ProjectPackageError> checkReferencedNames(const CueProject& project)
{
    QStringList unsafe = unsafeReferencedNames(project);
    if (!unsafe.isEmpty())
        return ProjectPackageError::invalidAudioReferences(std::move(unsafe));
    return {};
}

Expected<AudioStorageReport, ProjectPackageError> inspectAudioStorage(const CueProject& project,
                                                                     const QString& audioFolder)
{
    std::error_code error;
    // symlink_status does not follow a link, so a link that points to a folder is refused here
    // too.
    const fs::file_status folderStatus = fs::symlink_status(toPath(audioFolder), error);
    if (error || folderStatus.type() != fs::file_type::directory)
        return ProjectPackageError::invalidAudioContainer();

    // Resolved because the file paths compared with it below are resolved as well; a link higher
    // up in the path would otherwise make every file seem to lie elsewhere.
    const QString container = QDir::cleanPath(QFileInfo(audioFolder).canonicalFilePath());
    if (container.isEmpty())
        return ProjectPackageError::invalidAudioContainer();

    AudioStorageReport report;
    for (const QString& name : referencedFileNames(project)) {
        const QString location = audioFolder + QLatin1Char('/') + name;
        std::error_code statusError;
        const fs::file_status status = fs::symlink_status(toPath(location), statusError);
        // Asked before `statusError` is looked at, since an absent file can set the error code too
        // and would then be reported as invalid instead of missing.
        if (status.type() == fs::file_type::not_found) {
            report.missing.append(name);
            continue;
        }
        const QString resolved = QFileInfo(location).canonicalFilePath();
        // A link, a folder or an item whose status cannot be read counts as invalid, not missing.
        // The parent of the resolved path must be the folder itself, so a file in a subfolder
        // fails.
        const bool valid = !statusError && status.type() == fs::file_type::regular && !resolved.isEmpty()
            && QDir::cleanPath(QFileInfo(resolved).absolutePath()) == container;
        if (!valid)
            report.invalid.append(name);
    }
    report.missing = sorted(report.missing);
    report.invalid = sorted(report.invalid);
    return report;
}

Expected<void, ProjectPackageError> checkAudioStorage(const CueProject& project, const QString& audioFolder,
                                                      bool allowMissing)
{
    auto report = inspectAudioStorage(project, audioFolder);
    if (!report)
        return report.error();
    if (!report->invalid.isEmpty())
        return ProjectPackageError::invalidAudioFiles(report->invalid);
    if (!allowMissing && !report->missing.isEmpty())
        return ProjectPackageError::missingAudio(report->missing);
    return {};
}

CueProject repair(CueProject project)
{
    project.masterVolume = clampOr(project.masterVolume, 0, 1, 1.0);
    project.crossfadeDuration = clampOr(project.crossfadeDuration, 0, FadeDuration::longest, 2.0);
    project.fadeInDuration = clampOr(project.fadeInDuration, 0, FadeDuration::longest, 2.0);
    project.fadeOutDuration = clampOr(project.fadeOutDuration, 0, FadeDuration::longest, 2.0);
    // A finite width goes to the nearer bound, so 90 becomes 120 and 300 becomes 260; only a
    // non-finite one becomes 160.
    project.workspaceState.playlistSidebarWidth = clampOr(project.workspaceState.playlistSidebarWidth, 120, 260, 160);
    project.workspaceState.audioListWidth = clampOr(project.workspaceState.audioListWidth, 180, 480, 260);
    // The comparison is exact: "One" is not accepted and becomes "off".
    if (project.repeatMode != QLatin1String("off") && project.repeatMode != QLatin1String("one")
        && project.repeatMode != QLatin1String("all"))
        project.repeatMode = QStringLiteral("off");

    // The playlists are repaired before the active one is settled, so a list copied into
    // `project.cues` below is already in range.
    for (Cue& cue : project.cues)
        repairCue(cue);
    for (CuePlaylist& playlist : project.playlists)
        for (Cue& cue : playlist.cues)
            repairCue(cue);

    const bool activeExists = project.activePlaylistID
        && std::any_of(project.playlists.cbegin(), project.playlists.cend(),
                       [&](const CuePlaylist& p) { return p.id == *project.activePlaylistID; });
    // When the active id is valid, the working copy stays as it was read, even if it differs from
    // the stored list. Without playlists only the id is cleared and the cues remain; otherwise the
    // first playlist replaces both.
    if (!activeExists) {
        if (project.playlists.isEmpty()) {
            project.activePlaylistID.reset();
        } else {
            project.activePlaylistID = project.playlists.first().id;
            project.cues = project.playlists.first().cues;
        }
    }

    // Comes last because the step above may have replaced the cues. An unset selection stays
    // unset, while one that names no cue falls to the first cue or is cleared.
    if (project.selectedCueID) {
        const bool selectedExists = std::any_of(project.cues.cbegin(), project.cues.cend(),
                                                [&](const Cue& c) { return c.id == *project.selectedCueID; });
        if (!selectedExists) {
            if (project.cues.isEmpty())
                project.selectedCueID.reset();
            else
                project.selectedCueID = project.cues.first().id;
        }
    }
    return project;
}

} // namespace quorvel::ProjectPackageChecks
