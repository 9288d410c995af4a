#pragma once

#include "AudioFileError.h"
#include "Expected.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

namespace quorvel {

// Reads one audio file as float samples, one buffer per channel, in the file's own sample rate
// and channel count. Frame 0 is the first sample of the signal: encoder delay and padding are
// removed, so lengths and seeks are exact to the frame. Not thread-safe; one thread at a time.
//
// The reader itself lives in the decoding module (FFmpeg), which the process loads on first
// need: open() and readableFileExtensions() load it on the calling thread, or wait for a load
// already under way (audio::DecodingLibrary).
class AudioFileReader {
public:
    static Expected<std::unique_ptr<AudioFileReader>, AudioFileError> open(const QString& path);
    // The file name extensions (lower case, without the dot) of the audio formats whose readers
    // this build of FFmpeg has; for choosing files, not a promise that every such file decodes.
    // Empty when the decoding module cannot be loaded.
    static QStringList readableFileExtensions();
    virtual ~AudioFileReader() = default;
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    virtual double sampleRate() const = 0;  // > 0 for every opened file
    virtual int channelCount() const = 0;  // >= 1
    virtual qint64 lengthInFrames() const = 0;
    virtual qint64 position() const = 0;  // next frame that read() returns

    // Reads up to frameCount frames into channels[c][0..n) for c < channelCount(); returns n
    // (0 at the end of the file).
    virtual Expected<qint64, AudioFileError> read(float* const* channels, qint64 frameCount) = 0;
    // Positions the reader so that the next read returns frame `frame` (clamped to 0...length).
    virtual Expected<void, AudioFileError> seek(qint64 frame) = 0;

protected:
    AudioFileReader() = default;
};

} // namespace quorvel
