/*
 * Makes a show package from a recipe. External programs first synthesize the sounds in a temporary
 * folder, then a CueProjectStore creates the package, imports the sounds playlist by playlist and
 * gives each cue the recipe's values. A failure at any step is handed up as a message, and the
 * levels above remove the unfinished package and a folder made for it. The steps depend on this
 * order, because the import reads the files that the synthesis has finished writing.
 */
#include "DemoShowBuilder.h"

#include "CueProjectStore.h"
#include "DecibelScale.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace quorvel {

namespace {

const QString ffmpegProgram = QStringLiteral("ffmpeg");
const QString speechProgram = QStringLiteral("espeak-ng");
// Generous: the machine may be busy; a hung program must still not hang the command.
constexpr int kProcessTimeoutMs = 180000;
constexpr int kSpeechWordsPerMinute = 130;

using Failure = DemoShowBuilder::Failure;

// The suffix keeps the spoken input apart from the finished sound in the same folder: bell.flac is
// made from bell.flac.speech.wav.
QString speechFileName(const DemoShowRecipe::Sound& sound)
{
    return sound.fileName + QStringLiteral(".speech.wav");
}

// The last lines a failed program wrote, for the message.
QString diagnostics(QProcess& process)
{
    // Trimming removes the final line break, which would otherwise take one of the five places as
    // an empty line. Of 12 lines the last five start at index 7; with 3 lines the start is held at
    // 0.
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardError()).trimmed().split(QLatin1Char('\n'));
    return lines.mid(std::max<qsizetype>(lines.size() - 5, 0)).join(QLatin1Char('\n'));
}

// Returns without waiting, so several programs can run side by side; a failure to start is
// reported by finish(). Standard input is the null device, so no program can wait for typing, and
// the error stream stays readable for diagnostics().
std::unique_ptr<QProcess> startProcess(const QString& program, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(program, arguments);
    return process;
}

// Waits for the program and turns each way of failing into a message. On a timeout the program is
// killed before returning, so it no longer writes to the folder that is about to be removed.
Expected<void, Failure> finish(QProcess& process, const QString& program, const QString& fileName)
{
    if (!process.waitForFinished(kProcessTimeoutMs)) {
        if (process.error() == QProcess::FailedToStart)
            return Failure{QStringLiteral("Cannot start %1: %2").arg(program, process.errorString())};
        process.kill();
        // Lets the killed program really end before its QProcess is destroyed.
        process.waitForFinished();
        return Failure{QStringLiteral("%1 did not finish making %2").arg(program, fileName)};
    }
    // Both tests are needed, as the exit code is not meaningful after a crash.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return Failure{QStringLiteral("%1 failed to make %2:\n%3").arg(program, fileName, diagnostics(process))};
    return {};
}

// Called before any folder is made, so a missing program leaves nothing behind.
Expected<void, Failure> requirePrograms()
{
    for (const QString& program : {ffmpegProgram, speechProgram})
        if (QStandardPaths::findExecutable(program).isEmpty())
            return Failure{QStringLiteral("%1 is not installed; scripts/setup installs it").arg(program)};
    return {};
}

QList<DemoShowRecipe::Sound> soundsOf(const DemoShowRecipe& recipe)
{
    QList<DemoShowRecipe::Sound> sounds;
    for (const DemoShowRecipe::Playlist& playlist : recipe.playlists)
        for (const DemoShowRecipe::CueRecipe& cue : playlist.cues)
            sounds.append(cue.sound);
    return sounds;
}

// Speaks the texts first, then runs every ffmpeg graph at once: they are independent and each
// is small.
Expected<void, Failure> synthesize(const DemoShowRecipe& recipe, const QDir& folder)
{
    const QList<DemoShowRecipe::Sound> sounds = soundsOf(recipe);
    // Each text is spoken to the end before any graph starts, because the graphs take these files
    // as input.
    for (const DemoShowRecipe::Sound& sound : sounds) {
        if (!sound.speech)
            continue;
        auto speaking = startProcess(speechProgram, {QStringLiteral("-v"), recipe.speechVoice, QStringLiteral("-s"),
                                                     QString::number(kSpeechWordsPerMinute), QStringLiteral("-w"),
                                                     folder.filePath(speechFileName(sound)), *sound.speech});
        if (auto spoken = finish(*speaking, speechProgram, sound.fileName); !spoken)
            return spoken;
    }

    // Keeps the order of `sounds`, so that the same index gives the file name for a failure
    // message below.
    std::vector<std::unique_ptr<QProcess>> running;
    for (const DemoShowRecipe::Sound& sound : sounds) {
        QStringList arguments{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                              QStringLiteral("-nostdin"), QStringLiteral("-y")};
        if (sound.speech)
            arguments << QStringLiteral("-i") << folder.filePath(speechFileName(sound));
        arguments << QStringLiteral("-filter_complex") << sound.filterGraph << QStringLiteral("-map")
                  << QStringLiteral("[out]") << QStringLiteral("-c:a") << QStringLiteral("flac")
                  << folder.filePath(sound.fileName);
        running.push_back(startProcess(ffmpegProgram, arguments));
    }
    // The time limit counts from the start of each wait, not of the program. The third program may
    // therefore have run for up to nine minutes when its own wait times out.
    for (size_t i = 0; i < running.size(); ++i) {
        if (auto made = finish(*running[i], ffmpegProgram, sounds.at(qsizetype(i)).fileName); !made) {
            // The others' results are not wanted any more.
            for (size_t j = i + 1; j < running.size(); ++j) {
                // Those before i have finished and finish() has dealt with i itself, so only the
                // later ones can still be running.
                running[j]->kill();
                running[j]->waitForFinished();
            }
            return made;
        }
    }
    return {};
}

double linearGain(double decibels)
{
    return DecibelScale::factor(decibels);
}

} // namespace

DemoShowBuilder::DemoShowBuilder(DemoShowRecipe recipe) : m_recipe(std::move(recipe)) {}

// The package path is made absolute from the folder: "demo" and a project named Show give
// demo/Show.qvp below the current folder.
Expected<QString, DemoShowBuilder::Failure> DemoShowBuilder::build(const QString& folder) const
{
    const QString package =
        QDir(QFileInfo(folder).absoluteFilePath()).filePath(m_recipe.projectName + QStringLiteral(".qvp"));
    // This refusal also protects an existing show: makeInFolder() deletes the package path with
    // all its contents when writing fails.
    if (QFileInfo::exists(package))
        return Failure{QStringLiteral("%1 already exists; remove it to make the demo show again").arg(package)};
    if (auto found = requirePrograms(); !found)
        return found.error();
    // Has to be asked before mkpath(), after which the folder exists in either case.
    const bool folderExisted = QFileInfo(folder).isDir();
    if (!QDir().mkpath(folder))
        return Failure{QStringLiteral("Cannot create the folder %1").arg(folder)};
    auto built = makeInFolder(package);
    // A folder made for the show goes again with it (only while empty).
    if (!built && !folderExisted)
        QDir().rmdir(folder);
    return built;
}

// The sounds and the store's support files live in `work`, which is deleted on return whether or
// not the package was made.
Expected<QString, DemoShowBuilder::Failure> DemoShowBuilder::makeInFolder(const QString& package) const
{
    QTemporaryDir work;
    if (!work.isValid())
        return Failure{QStringLiteral("Cannot create a temporary folder: %1").arg(work.errorString())};
    const QDir workFolder(work.path());
    const QString soundFolder = workFolder.filePath(QStringLiteral("sounds"));
    const QString supportFolder = workFolder.filePath(QStringLiteral("support"));
    if (!workFolder.mkpath(soundFolder) || !workFolder.mkpath(supportFolder))
        return Failure{QStringLiteral("Cannot create a temporary folder in %1").arg(work.path())};
    if (auto made = synthesize(m_recipe, QDir(soundFolder)); !made)
        return made.error();

    // By now build() has made sure that nothing was at this path, so what is removed on failure is
    // only what this attempt wrote.
    auto written = writePackage(package, soundFolder, supportFolder);
    if (!written)
        QDir(package).removeRecursively();
    return written;
}

Expected<QString, DemoShowBuilder::Failure> DemoShowBuilder::writePackage(const QString& package,
                                                                          const QString& soundFolder,
                                                                          const QString& supportFolder) const
{
    // A private support folder: the application's own undo storage must be left alone.
    CueProjectStore store(supportFolder);
    if (auto created = store.createNewProject(package); !created)
        return Failure{describe(created.error())};

    for (qsizetype p = 0; p < m_recipe.playlists.size(); ++p) {
        const DemoShowRecipe::Playlist& playlist = m_recipe.playlists.at(p);
        // A new project starts with one empty playlist; the others are added.
        if (p > 0)
            store.createPlaylist();
        // Acts on the active playlist, so it relies on a playlist just created being the active
        // one.
        store.renameActivePlaylist(playlist.name);

        QStringList files;
        for (const DemoShowRecipe::CueRecipe& cue : playlist.cues)
            files.append(QDir(soundFolder).filePath(cue.sound.fileName));
        // Marks where this playlist's cues will begin. With 4 cues before and 3 files imported,
        // mid(4) below gives the 3 new ones; this relies on the import appending them in the order
        // of the files.
        const qsizetype existing = store.project().cues.size();
        store.importAudioFiles(files);
        // The import reports failure through the store's last error, so that is read right after
        // it.
        if (store.lastErrorTitle())
            return Failure{*store.lastErrorTitle() + QLatin1Char('\n') + store.lastError().value_or(QString())};
        const QList<Cue> imported = store.project().cues.mid(existing);
        // Cues and recipes are paired by index below, so an unequal count would give values to the
        // wrong cue or read past the end of the recipe's list.
        if (imported.size() != playlist.cues.size())
            return Failure{QStringLiteral("The sounds of playlist %1 were not all imported").arg(playlist.name)};

        for (qsizetype i = 0; i < imported.size(); ++i) {
            const DemoShowRecipe::CueRecipe& recipe = playlist.cues.at(i);
            // Cues are addressed by id from the copied list, so the loop does not depend on the
            // project's own list while it is being changed.
            store.updateCue(imported.at(i).id, std::nullopt, [&recipe](Cue& cue) {
                cue.name = recipe.name;
                cue.notes = recipe.notes;
                cue.colorHex = recipe.colorHex;
                cue.volume = linearGain(recipe.gainDecibels);
                // The start is set first because the end is limited by it. In a cue of 10 s, a
                // start of 4 and an end of 2 give an end of 4, and a start of 12 becomes 10. A
                // trim missing from the recipe leaves the imported value.
                if (recipe.trimStart)
                    cue.trimStart = std::clamp(*recipe.trimStart, 0.0, cue.duration);
                if (recipe.trimEnd)
                    cue.trimEnd = std::clamp(*recipe.trimEnd, cue.trimStart, cue.duration);
            });
        }
    }

    // The show opens on its first playlist.
    if (!store.project().playlists.isEmpty())
        store.selectPlaylist(store.project().playlists.constFirst().id);
    // The cue values and the selection were set after the package was created, so the show is
    // saved once they are all in place.
    if (auto saved = store.save(); !saved)
        return Failure{describe(saved.error())};
    return package;
}

} // namespace quorvel
