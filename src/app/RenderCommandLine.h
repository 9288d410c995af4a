#pragma once

#include <QStringList>
#include <QTextStream>

#include <optional>

namespace quorvel::RenderCommandLine {

// The subcommand that renders a show without a window or a sound device:
//   render PACKAGE --out FILE.wav [--playlist NAME] [--rate HZ]
// Opens the package as `check` does and plays every cue of the playlist (the active one unless
// named) through the engine's offline output, one after the other with no gap, each from its
// trim start to its trim end at the gain the player gives it (master volume × cue volume, never
// below 0), into a stereo 32-bit float WAV file at HZ (48000 unless given). Prints the rendered
// length in seconds. Exit 0 when written, 1 with the problem on stderr (a package that does not
// open, an unknown playlist, an audio file that cannot be decoded, a file that cannot be
// written), 2 on wrong usage. Returns no exit code when the arguments name another command.
std::optional<int> run(const QStringList& arguments, QTextStream& out, QTextStream& err);

bool isSubcommand(const QStringList& arguments);

// The usage lines of the subcommand (each "quorvel-player ...", without "usage: ").
QStringList usageLines();

} // namespace quorvel::RenderCommandLine
