#pragma once

#include <QString>

namespace quorvel::audio {

// The first file a process opens and decodes on a decoder thread costs several times what every
// later one does: the demuxers' probes, the decoders, the resampler and their tables are paged in
// and set up, and the C library sets up its thread machinery. run() sends two tiny generated files
// (16-bit at 44.1 kHz, float at 48 kHz) through that whole path once, so that the first cue
// started afterwards costs what every other one does.
class DecodingWarmUp {
public:
    // Reads the files from a folder of its own under `folder`, converts them to `outputRate` on a
    // decoder thread and removes them again. Runs once per process: later calls return at once.
    // False when a step failed; nothing depends on it (a later open then pays the costs itself).
    static bool run(const QString& folder, int outputRate);
    // Loads the decoding module on a background thread and runs the warm-up there after it
    // (DecodingLibrary::loadInBackground); returns at once.
    static void startInBackground(const QString& folder, int outputRate);

private:
    static bool decodeFile(const QString& path, int outputRate);
};

} // namespace quorvel::audio
