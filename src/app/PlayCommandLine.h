#pragma once

#include <QStringList>
#include <QTextStream>

#include <optional>

namespace quorvel::PlayCommandLine {

// The terminal player, for rehearsals and for show-control systems that drive it through a pipe:
//   play PACKAGE [--playlist NAME] [--device UID] [--repeat off|one|all] [--osc [ADDRESS:]PORT]
//        [--midi PORT [--midi-api alsa|jack]]
// Opens the package read-only (it never saves), makes the playlist active (the active one by
// default), selects its first cue and plays through the chosen output device (the default one,
// or the null output when no sound server answers), taking commands from standard input. Exit 0
// after "quit" or at the end of input once nothing plays; 1 when the package, the playlist or the
// device cannot be used; 2 for wrong usage. With --osc it also takes OSC commands on that port
// (UDP and TCP; 127.0.0.1 unless an address is given, which needs the machine's passcode); it
// exits 1 when it cannot listen there. With --midi it is also fired from that MIDI input port
// (by the machine's mappings and MIDI Show Control), logs each MIDI command and the port's state
// on the error stream. With either it plays on after the end of input until "quit". Returns no
// exit code for other subcommands.
std::optional<int> run(const QStringList& arguments, QTextStream& out, QTextStream& err);

bool isSubcommand(const QStringList& arguments);

// The usage lines of the subcommand (each "quorvel-player ...", without "usage: ").
QStringList usageLines();

} // namespace quorvel::PlayCommandLine
