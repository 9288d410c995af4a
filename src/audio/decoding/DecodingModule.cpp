// The decoding module's one exported symbol. Everything else in the module is built with hidden
// visibility, so its copies of shared helpers never bind to the program's.
#include "DecodingModuleFunctions.h"
#include "FfmpegAudioFileReader.h"
#include "FfmpegStereoConverter.h"

extern "C" __attribute__((visibility("default"))) const quorvel::audio::DecodingModuleFunctions*
quorvel_decoding_module_functions()
{
    static const quorvel::audio::DecodingModuleFunctions functions{
        quorvel::audio::DecodingModuleFunctions::currentVersion,
        &quorvel::FfmpegAudioFileReader::open,
        &quorvel::FfmpegAudioFileReader::readableFileExtensions,
        &quorvel::audio::FfmpegStereoConverter::create,
    };
    return &functions;
}
