#pragma once

#include "OscMessage.h"
#include "OscRequest.h"

#include <QStringList>

namespace quorvel {

// The OSC addresses the player answers to and the commands they stand for. Show controllers'
// common addresses map to commands that never pause a playing cue on GO; ours, under /quorvel/,
// name the nine playback actions. A message with no argument, or with a first argument of 0.5
// or more (a number, true), fires; below 0.5 (or false) is a button released. The fade,
// crossfade and master level addresses take their argument as seconds or dB instead.
// An address may be a pattern ("/quorvel/toggle*") that matches exactly one fixed address.
namespace OscAddressMap {

// `sender` is copied into the command for the log.
OscRequest interpret(const OscMessage& message, const QString& sender);

// Every fixed address (without the numbered ones /select/N and /cue/N/start), as patterns match them.
const QStringList& fixedAddresses();

} // namespace OscAddressMap

} // namespace quorvel
