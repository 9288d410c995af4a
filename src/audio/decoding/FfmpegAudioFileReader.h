#pragma once

#include "AudioFileReader.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace quorvel {

struct Mp3InfoTag;

// The FFmpeg implementation of AudioFileReader (see there for what it promises), with FFmpeg's
// demuxers, decoders and libswresample for the conversion to planar float.
class FfmpegAudioFileReader final : public AudioFileReader {
public:
    static Expected<std::unique_ptr<AudioFileReader>, AudioFileError> open(const QString& path);
    static QStringList readableFileExtensions();
    ~FfmpegAudioFileReader() override;

    double sampleRate() const override;
    int channelCount() const override;
    qint64 lengthInFrames() const override;
    qint64 position() const override;
    Expected<qint64, AudioFileError> read(float* const* channels, qint64 frameCount) override;
    Expected<void, AudioFileError> seek(qint64 frame) override;

private:
    struct DeclaredLength {
        qint64 frames = 0;
        bool knownComplete = false;  // the file is known to hold all of it
    };

    enum class Alignment { reached, landedLate };
    // How frames decoded after a seek are given their position.
    enum class Placement {
        timestamps,  // by their timestamps, which count samples exactly
        index,  // by the frames that the decode at open indexed
        fromStartOnly,  // by counting from the beginning: the timestamps name no frame
    };
    struct IndexEntry {
        int64_t timestamp = 0;
        qint64 frame = 0;
    };

    explicit FfmpegAudioFileReader(const QString& path);

    Expected<void, AudioFileError> openDecoder();
    Expected<void, AudioFileError> readFirstFrame();
    Expected<void, AudioFileError> measureLength();
    Expected<std::optional<DeclaredLength>, AudioFileError> declaredLength() const;
    std::optional<DeclaredLength> declaredMp3Length(const Mp3InfoTag& tag) const;
    Expected<qint64, AudioFileError> decodedEnd(qint64 fromFrame);
    Expected<qint64, AudioFileError> countRemainingFrames();

    Expected<bool, AudioFileError> decodeFrame();
    // Resumes decoding at or before `fromFrame`; true when that is the beginning of the file.
    Expected<bool, AudioFileError> restart(qint64 fromFrame);
    Expected<Alignment, AudioFileError> decodeUpTo(qint64 target, bool fromStart);
    Expected<void, AudioFileError> seekExactly(qint64 target);
    Expected<void, AudioFileError> skipForward(qint64 frames);
    Expected<bool, AudioFileError> refillPending();
    Expected<void, AudioFileError> convertFrame(qint64 skip);
    void clearPending();

    std::optional<qint64> framePosition() const;
    std::optional<qint64> indexedPosition() const;
    int64_t timestampOfFrame(qint64 frame) const;
    qint64 framesOfDuration(int64_t duration) const;
    AudioFileError failure(const QString& message) const;
    AudioFileError failure(int ffmpegError) const;

    QString m_path;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_decoder = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    SwrContext* m_converter = nullptr;
    int m_converterFormat = -1;
    int m_converterChannels = 0;
    int m_streamIndex = -1;

    int m_sampleRate = 0;
    int m_channelCount = 0;
    qint64 m_length = 0;
    qint64 m_position = 0;
    // The timestamp (in the stream's time base) of the first decoded sample, which is frame 0.
    int64_t m_firstTimestamp = 0;
    Placement m_placement = Placement::timestamps;
    // Every few frames' timestamp and position, in timestamp order, for files measured by decoding.
    std::vector<IndexEntry> m_frameIndex;
    int64_t m_lastIndexedTimestamp = INT64_MIN;

    // An Ogg file's last page, where a seek must not land, and whether the last seek did.
    std::optional<qint64> m_lastPageOffset;
    bool m_awaitingFirstPacket = false;
    bool m_landedInLastPage = false;

    bool m_demuxerEnded = false;
    int m_damagedPacketsInARow = 0;
    // The decoder continues exactly after the pending samples (no seek is needed to go on).
    bool m_inSequence = false;

    // Decoded samples not yet returned: m_pending[c][m_pendingOffset..m_pendingCount).
    std::vector<std::vector<float>> m_pending;
    qint64 m_pendingOffset = 0;
    qint64 m_pendingCount = 0;
    std::vector<uint8_t*> m_planePointers;  // the conversion's output planes
};

} // namespace quorvel
