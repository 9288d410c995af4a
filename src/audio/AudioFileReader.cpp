/*
 * Forwards both static calls to the decoding module's function table, which the first call loads
 * if nothing has yet.
 */
#include "AudioFileReader.h"

#include "DecodingLibrary.h"
#include "DecodingModuleFunctions.h"

namespace quorvel {

Expected<std::unique_ptr<AudioFileReader>, AudioFileError> AudioFileReader::open(const QString& path)
{
    const audio::DecodingModuleFunctions* decoding = audio::DecodingLibrary::ensureLoaded();
    // The load is tried once per process, so after a failure later opens report the same reason.
    if (!decoding)
        return AudioFileError{path, audio::DecodingLibrary::errorString()};
    return decoding->openReader(path);
}

QStringList AudioFileReader::readableFileExtensions()
{
    const audio::DecodingModuleFunctions* decoding = audio::DecodingLibrary::ensureLoaded();
    return decoding ? decoding->readableFileExtensions() : QStringList();
}

} // namespace quorvel
