/*
 * Turns a file's location into a cue backed by a private copy in the audio folder. The source is
 * checked and its duration read before anything is written; then a free name is picked, the copy
 * made and synced, and the cue built last. The cue is only returned: putting it into a project is
 * up to the caller.
 */
#include "AudioImport.h"

#include "AudioFileReader.h"
#include "FileSystem.h"
#include "Uuid.h"

#include <QFileInfo>

#include <utility>

namespace quorvel {

namespace {

// "kick.wav" -> ("kick", "wav"); "notes" -> ("notes", "")
std::pair<QString, QString> splitExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Covers no dot (-1) and a leading dot (0), so ".take" stays whole. "a.b.wav" splits at its
    // last dot into "a.b" and "wav".
    if (dot <= 0)
        return {name, {}};
    return {name.left(dot), name.mid(dot + 1)};
}

} // namespace

AudioImport::AudioImport(QString audioDirectory)
    : m_audioDirectory(std::move(audioDirectory))
{
}

QString AudioImport::uniqueDestination(const QString& fileName) const
{
    QString candidate = FileSystem::joined(m_audioDirectory, fileName);
    const auto [base, extension] = splitExtension(fileName);
    // The name is looked up, not reserved, so it must be asked for again after each copy.
    for (int n = 2; FileSystem::itemExists(candidate); ++n) {
        const QString numbered = base + QLatin1Char('-') + QString::number(n);
        candidate = FileSystem::joined(m_audioDirectory, extension.isEmpty() ? numbered : numbered + QLatin1Char('.') + extension);
    }
    return candidate;
}

std::optional<Cue> AudioImport::importFile(const QString& location) const
{
    if (!FileSystem::isRegularFile(location))
        return std::nullopt;
    double duration = 0;
    {
        auto reader = AudioFileReader::open(location);
        if (!reader || !(reader.value()->sampleRate() > 0))
            return std::nullopt;
        // 441000 frames at a rate of 44100 give 10.0 seconds; the check above keeps a zero rate
        // out of this division.
        duration = double(reader.value()->lengthInFrames()) / reader.value()->sampleRate();
    }

    const QString destination = uniqueDestination(QFileInfo(location).fileName());
    // A copy that failed part-way must not stay in "Audio". The copy is on the disk before the
    // project may name it: the next save counts on it.
    if (!FileSystem::copyFile(location, destination) || !FileSystem::syncFile(destination)) {
        (void)FileSystem::removeItem(destination);
        return std::nullopt;
    }
    // The cue's name comes from the original location and its file name from the copy, which may
    // have been numbered.
    return Cue(makeRandomUuid(), FileSystem::baseName(location), QFileInfo(destination).fileName(), duration, {},
               Cue::defaultColorHex, 1.0, false, Cue::defaultOutputChannels, 0);
}

QString AudioImport::failedNamesMessage(const QStringList& names)
{
    QString message = advice + QStringLiteral("\n\n追加できなかったファイル：\n") + names.mid(0, 3).join(QLatin1Char('\n'));
    // With five names, three are listed and the last line counts the other 2.
    if (names.size() > 3)
        message += QStringLiteral("\nほか") + QString::number(names.size() - 3) + QStringLiteral("件");
    return message;
}

} // namespace quorvel
