/*
 * Creates converters through the decoding module's function table, loading the module on first
 * need and returning null if that fails.
 */
#include "StereoConverter.h"

#include "DecodingLibrary.h"
#include "DecodingModuleFunctions.h"

namespace quorvel::audio {

std::unique_ptr<StereoConverter> StereoConverter::create(int inputRate, int inputChannels, int outputRate)
{
    const DecodingModuleFunctions* decoding = DecodingLibrary::ensureLoaded();
    return decoding ? decoding->createStereoConverter(inputRate, inputChannels, outputRate) : nullptr;
}

} // namespace quorvel::audio
