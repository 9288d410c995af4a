// Audio import of CueProjectStore: files are copied into the package's "Audio" folder and a cue
// is added for each, all as one undo step.

#include "AudioFileReader.h"
#include "CueProjectStore.h"
#include "FileSystem.h"
#include "Uuid.h"

#include <QFileInfo>

namespace quorvel {

namespace {

const QString importFailedTitle = QStringLiteral("音源を追加できません");
const QString importPartlyFailedTitle = QStringLiteral("一部の音源を追加できません");
const QString importAdvice = QStringLiteral("対応している音声ファイルか確認してください。");

QString failedNamesMessage(const QStringList& names)
{
    // Names at most three files and counts the others: five failures give three names and a last
    // line with the number 2.
    QString message = importAdvice + QStringLiteral("\n\n追加できなかったファイル：\n") + names.mid(0, 3).join(QLatin1Char('\n'));
    if (names.size() > 3)
        message += QStringLiteral("\nほか") + QString::number(names.size() - 3) + QStringLiteral("件");
    return message;
}

// "kick.wav" -> ("kick", "wav"); "notes" -> ("notes", "")
std::pair<QString, QString> splitExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Covers a name without a dot (-1) and one that starts with its only dot (0), so ".wav" stays
    // a base name. The last dot decides: "take.1.wav" gives ("take.1", "wav").
    if (dot <= 0)
        return {name, {}};
    return {name.left(dot), name.mid(dot + 1)};
}

} // namespace

QString CueProjectStore::uniqueAudioDestination(const QString& fileName) const
{
    QString candidate = FileSystem::joined(m_audioDirectory, fileName);
    const auto [base, extension] = splitExtension(fileName);
    // Numbering starts at 2, as the plain name counts as the first. With "kick.wav" and
    // "kick-2.wav" in the folder, the result is "kick-3.wav". A dangling symbolic link also counts
    // as a taken name.
    for (int n = 2; FileSystem::itemExists(candidate); ++n) {
        const QString numbered = base + QLatin1Char('-') + QString::number(n);
        candidate = FileSystem::joined(m_audioDirectory, extension.isEmpty() ? numbered : numbered + QLatin1Char('.') + extension);
    }
    return candidate;
}

bool CueProjectStore::importAudioFile(const QString& location)
{
    // Symbolic links are refused along with folders, because isRegularFile does not follow them.
    if (!FileSystem::isRegularFile(location))
        return false;
    double duration = 0;
    {
        auto reader = AudioFileReader::open(location);
        // Opening the file is the test of whether its format is supported. The rate must be above
        // zero, as it is the divisor below.
        if (!reader || !(reader.value()->sampleRate() > 0))
            return false;
        // Length in seconds: 96000 frames at a rate of 48000 give 2.0. The conversion to double
        // keeps the fraction.
        duration = double(reader.value()->lengthInFrames()) / reader.value()->sampleRate();
    }

    const QString destination = uniqueAudioDestination(QFileInfo(location).fileName());
    // A copy that failed part-way must not stay in "Audio". The copy is on the disk before the
    // project may name it: the next save counts on it.
    if (!FileSystem::copyFile(location, destination) || !FileSystem::syncFile(destination)) {
        (void)FileSystem::removeItem(destination);
        return false;
    }

    // The cue is named after the source, but its file after the destination: when "kick.wav" is
    // already taken, the cue is called "kick" and refers to "kick-2.wav". Only the file's name is
    // stored, not its folder.
    const Cue cue(makeRandomUuid(), FileSystem::baseName(location), QFileInfo(destination).fileName(), duration, {},
                  Cue::defaultColorHex, 1.0, false, Cue::defaultOutputChannels, 0);
    // The project is replaced only now, when the file is complete in the audio folder; each
    // failure above returns without touching it.
    CueProject project = m_project;
    project.cues.append(cue);
    assignProject(project);
    setSelectedCueID(cue.id);
    return true;
}

void CueProjectStore::importAudioFiles(const QStringList& locations)
{
    const qsizetype snapshotCount = m_undo.undoCount();
    // One step for all files, recorded before the first cue is added. It is discarded again below
    // if no file could be imported.
    registerUndo();
    if (auto created = FileSystem::createDirectories(m_audioDirectory); !created) {
        m_undo.discardFrom(snapshotCount);
        publishUndoAvailability();
        setLastError(importFailedTitle, importAdvice);
        return;
    }

    QStringList failedNames;
    int importedCount = 0;
    for (const QString& location : locations) {
        if (importAudioFile(location))
            ++importedCount;
        else
            failedNames.append(QFileInfo(location).fileName());
    }

    if (importedCount > 0) {
        // Requested once for the batch, and only if the project did change.
        scheduleSave();
    } else {
        m_undo.discardFrom(snapshotCount);
        publishUndoAvailability();
    }

    if (!failedNames.isEmpty())
        setLastError(importedCount == 0 ? importFailedTitle : importPartlyFailedTitle, failedNamesMessage(failedNames));
}

} // namespace quorvel
