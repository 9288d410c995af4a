/*
 * Renders the cues of one playlist, end to end, into a single stereo wave file without a sound
 * device. The arguments are parsed first, then the package is read and its cues chosen, and each
 * cue gets its own player on one shared offline engine. The loop in run() sets the pace: it pulls
 * a chunk from the backend's stream, pads it with silence where needed and hands it to the writer.
 * Every failure ends the run at once; success prints the length written, in seconds.
 */
#include "RenderCommandLine.h"

#include "AudioEngine.h"
#include "AudioFilePlayer.h"
#include "OfflineBackend.h"
#include "OfflineOutputStream.h"
#include "ProjectPackageLayout.h"
#include "ProjectPackageReader.h"
#include "SubcommandArguments.h"
#include "WaveFileWriter.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace quorvel::RenderCommandLine {

namespace {

const QString renderCommand = QStringLiteral("render");
constexpr int kDefaultRate = 48000;
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 384000;
// Frames pulled and written at a time: bounds the memory a long cue needs.
constexpr std::int64_t kChunkFrames = 65536;

struct Options {
    QString package;
    QString output;
    std::optional<QString> playlist;
    int rate = kDefaultRate;
};

int usage(QTextStream& err)
{
    err << "usage: " << usageLines().constFirst() << '\n';
    err.flush();
    return 2;
}

std::optional<Options> parse(const QStringList& arguments)
{
    const std::optional<SubcommandArguments> parsed = SubcommandArguments::parse(
        arguments, {QStringLiteral("--out"), QStringLiteral("--playlist"), QStringLiteral("--rate")});
    // --out is required, which is what makes the dereference below valid.
    if (!parsed || !parsed->option(QStringLiteral("--out")))
        return std::nullopt;
    Options options{parsed->positional, *parsed->option(QStringLiteral("--out")),
                    parsed->option(QStringLiteral("--playlist")), kDefaultRate};
    if (const std::optional<QString> rate = parsed->option(QStringLiteral("--rate"))) {
        bool ok = false;
        options.rate = rate->toInt(&ok);
        // Both limits are accepted. Text that is not a whole number, such as "48k", fails through
        // ok and counts as wrong usage.
        if (!ok || options.rate < kMinRate || options.rate > kMaxRate)
            return std::nullopt;
    }
    return options;
}

// The cues to render: the named playlist's, or the active one's working copy.
std::optional<QList<Cue>> cuesToRender(const CueProject& project, const std::optional<QString>& name)
{
    if (!name)
        return project.cues;
    // With duplicate names the first match wins. A playlist without cues yields an empty list,
    // which is not the same as the nullopt for an unknown name.
    for (const CuePlaylist& playlist : project.playlists)
        if (playlist.name == *name)
            return project.activePlaylistID && playlist.id == *project.activePlaylistID ? project.cues
                                                                                           : playlist.cues;
    return std::nullopt;
}

} // namespace

QStringList usageLines()
{
    return {QStringLiteral("quorvel-player render PACKAGE --out FILE.wav [--playlist NAME] [--rate HZ]")};
}

bool isSubcommand(const QStringList& arguments)
{
    // The size check must come first, since at(1) needs a second argument.
    return arguments.size() >= 2 && arguments.at(1) == renderCommand;
}

std::optional<int> run(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (!isSubcommand(arguments))
        return std::nullopt;
    const std::optional<Options> options = parse(arguments);
    if (!options)
        return usage(err);

    auto opened = ProjectPackageReader::read(options->package);
    if (!opened)
        return reportFailure(err, describe(opened.error()));
    const CueProject& project = opened->project;
    const std::optional<QList<Cue>> cues = cuesToRender(project, options->playlist);
    if (!cues)
        return reportFailure(err, QStringLiteral("No playlist named \"%1\"").arg(*options->playlist));

    audio::OfflineBackend backend;
    // The last argument is a hundredth of the rate, 480 at 48000; the lowest accepted rate still
    // gives 80.
    audio::AudioEngine engine(backend, options->rate, std::max(options->rate / 100, 1));
    WaveFileWriter writer(options->output, options->rate, 2);
    // Opened before any cue is loaded, so an unusable output path fails early.
    if (!writer.open())
        return reportFailure(err, writer.errorString());

    const QDir audioFolder(ProjectPackageLayout::audioFolder(options->package));
    for (const Cue& cue : *cues) {
        const QString path = audioFolder.filePath(cue.fileName);
        auto created = audio::AudioFilePlayer::create(engine, path);
        if (!created)
            return reportFailure(err, created.error().description());
        audio::AudioFilePlayer& player = *created.value();
        const double start = cue.normalizedTrimStart();
        // The trim window in frames: 1.5 s to 4.0 s at 48000 gives 120000. A window whose end lies
        // before its start becomes 0 and adds nothing to the file.
        std::int64_t remaining = std::max<std::int64_t>(
            std::llround((cue.normalizedTrimEnd() - start) * options->rate), 0);
        // A negative product is raised to 0; there is no upper limit here.
        player.setVolume(float(std::max(project.masterVolume * cue.volume, 0.0)));
        player.setCurrentTime(start);
        // A window that starts at the very end of the file (or is empty) renders as silence.
        const bool sounding = remaining > 0 && start < player.duration() && player.play();
        // The first two conditions are repeated so that only a refused play() is an error, not a
        // window that is meant to be silent.
        if (remaining > 0 && start < player.duration() && !sounding)
            return reportFailure(err, QStringLiteral("Cannot play %1").arg(path));
        // 120000 frames take two passes, 65536 and then 54464.
        while (remaining > 0) {
            const std::int64_t frames = std::min(remaining, kChunkFrames);
            audio::OfflineOutputStream* stream = backend.stream();
            std::vector<float> samples;
            if (stream && stream->renderFrames(frames))
                samples = stream->takeRenderedSamples();
            // Two samples per frame. Missing or short output is filled with zeros, so the cue
            // keeps its full length and the next one starts where it should.
            samples.resize(size_t(frames) * 2, 0.0f);
            if (!writer.write(samples.data(), frames))
                return reportFailure(err, writer.errorString());
            remaining -= frames;
        }
        player.stop();
        // No event loop is run between cues here, so the engine is polled by hand.
        engine.poll();
    }
    if (!writer.finish())
        return reportFailure(err, writer.errorString());
    // Taken from the frames written, not from the trim times: 120000 frames at 48000 print
    // 2.500000.
    out << QString::number(double(writer.framesWritten()) / options->rate, 'f', 6) << '\n';
    out.flush();
    return 0;
}

} // namespace quorvel::RenderCommandLine
