#pragma once

#include "AudioFileError.h"
#include "Expected.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace quorvel {
class AudioFileReader;
}

namespace quorvel::audio {

class StereoConverter;

// What the decoding module (quorvel_decoding) gives the process: one table, found by one symbol
// lookup. Both sides are built from the same sources; the version guards against a module left
// behind by another build.
struct DecodingModuleFunctions {
    static constexpr int currentVersion = 1;

    int version = currentVersion;
    Expected<std::unique_ptr<AudioFileReader>, AudioFileError> (*openReader)(const QString& path) = nullptr;
    QStringList (*readableFileExtensions)() = nullptr;
    std::unique_ptr<StereoConverter> (*createStereoConverter)(int inputRate, int inputChannels,
                                                              int outputRate) = nullptr;
};

// The name of the module's one exported function, which returns its table.
inline constexpr const char* decodingModuleEntryPoint = "quorvel_decoding_module_functions";

} // namespace quorvel::audio
