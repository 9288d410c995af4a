#include "FfmpegAudioFileReader.h"

#include "Mp3InfoTag.h"
#include "OggLastPage.h"
#include "WaveDataChunk.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>

namespace quorvel {

namespace {

// A seek restarts decoding this far before its target and drops what comes before it: MP3 frames
// draw on bits of earlier frames, AAC and Vorbis overlap their blocks, Opus converges after its own
// pre-roll (added to this). From there on the samples equal those of a decode from the start.
constexpr qint64 kSeekPrerollFrames = 8192;

// The delay of the MPEG audio synthesis filter, which FFmpeg adds to a LAME tag's encoder delay.
constexpr qint64 kMp3DecoderDelay = 529;

// Files measured by decoding remember where every so many frames start, to place seeks.
constexpr int kIndexInterval = 8;

// Damaged packets are skipped; this many in a row without a decoded frame means the data cannot be
// decoded at all.
constexpr int kMaxDamagedPacketsInARow = 1000;

const QString kTruncatedMessage = QStringLiteral("The file ends before the length its header declares");

void silenceFFmpegLogging()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

QString ffmpegMessage(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return QString::fromUtf8(text);
}

bool isPcm(AVCodecID codec)
{
    return codec >= AV_CODEC_ID_PCM_S16LE && codec < AV_CODEC_ID_ADPCM_IMA_QT;
}

bool isContainer(const AVFormatContext* format, const char* name)
{
    return std::strcmp(format->iformat->name, name) == 0;
}

// How far into a stream that its header calls uncompressed PCM FFmpeg looks for a compressed one
// (DTS or AC-3 carried in PCM framing, which shows from its first frames). FFmpeg's default reads
// and probes the first 5 MB: most of a long WAV cue, while the operator waits for it to start.
constexpr std::int64_t kPcmProbeBytes = 32 * 1024;

// Whether the header calls every stream uncompressed PCM.
bool headerStatesPcm(const AVFormatContext* format)
{
    if (format->nb_streams == 0)
        return false;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* parameters = format->streams[i]->codecpar;
        if (parameters->codec_type != AVMEDIA_TYPE_AUDIO || parameters->codec_id < AV_CODEC_ID_PCM_S16LE
            || parameters->codec_id >= AV_CODEC_ID_ADPCM_IMA_QT)
            return false;
    }
    return true;
}

} // namespace

FfmpegAudioFileReader::FfmpegAudioFileReader(const QString& path) : m_path(path) {}

FfmpegAudioFileReader::~FfmpegAudioFileReader()
{
    swr_free(&m_converter);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_decoder);
    avformat_close_input(&m_format);
}

QStringList FfmpegAudioFileReader::readableFileExtensions()
{
    // Demuxers recognise audio by content, and most declare no extensions (or video and image
    // ones), so the names come from this table; a row counts only when its demuxer is built in.
    struct Format {
        const char* demuxer;
        const char* extensions;  // separated by spaces
    };
    static const Format formats[] = {
        {"wav", "wav wave"},
        {"w64", "w64"},
        {"aiff", "aif aiff aifc"},
        {"caf", "caf"},
        {"flac", "flac"},
        {"mp3", "mp3 mp2 mpga"},
        {"mov", "m4a m4b mp4"},
        {"aac", "aac adts"},
        {"ogg", "ogg oga opus"},
        {"matroska", "mka webm"},
        {"wv", "wv"},
        {"ape", "ape"},
        {"tta", "tta"},
        {"ac3", "ac3"},
        {"eac3", "eac3"},
        {"dts", "dts"},
        {"au", "au snd"},
        {"voc", "voc"},
        {"amr", "amr"},
    };
    QStringList extensions;
    for (const Format& format : formats) {
        if (av_find_input_format(format.demuxer))
            extensions += QString::fromLatin1(format.extensions).split(QLatin1Char(' '));
    }
    return extensions;
}

Expected<std::unique_ptr<AudioFileReader>, AudioFileError> FfmpegAudioFileReader::open(const QString& path)
{
    silenceFFmpegLogging();
    std::unique_ptr<FfmpegAudioFileReader> reader(new FfmpegAudioFileReader(path));
    if (auto opened = reader->openDecoder(); !opened)
        return opened.takeError();
    if (auto first = reader->readFirstFrame(); !first)
        return first.takeError();
    if (auto measured = reader->measureLength(); !measured)
        return measured.takeError();
    // Measuring may have decoded on or elsewhere.
    if (!reader->m_inSequence || reader->m_position != 0) {
        if (auto rewound = reader->seekExactly(0); !rewound)
            return rewound.takeError();
    }
    return {std::move(reader)};
}

double FfmpegAudioFileReader::sampleRate() const
{
    return m_sampleRate;
}

int FfmpegAudioFileReader::channelCount() const
{
    return m_channelCount;
}

qint64 FfmpegAudioFileReader::lengthInFrames() const
{
    return m_length;
}

qint64 FfmpegAudioFileReader::position() const
{
    return m_position;
}

Expected<qint64, AudioFileError> FfmpegAudioFileReader::read(float* const* channels, qint64 frameCount)
{
    const qint64 wanted = std::min(frameCount, m_length - m_position);
    qint64 done = 0;
    while (done < wanted) {
        if (m_pendingOffset == m_pendingCount) {
            if (!m_inSequence)
                break;
            auto refilled = refillPending();
            if (!refilled)
                return refilled.takeError();
            if (!refilled.value())
                break;
        }
        const qint64 count = std::min(wanted - done, m_pendingCount - m_pendingOffset);
        for (int c = 0; c < m_channelCount; ++c)
            std::memcpy(channels[c] + done, m_pending[c].data() + m_pendingOffset, size_t(count) * sizeof(float));
        m_pendingOffset += count;
        m_position += count;
        done += count;
    }
    return done;
}

Expected<void, AudioFileError> FfmpegAudioFileReader::seek(qint64 frame)
{
    const qint64 target = std::clamp<qint64>(frame, 0, m_length);
    // A short step forward decodes on instead of seeking: cheaper, and the samples are the same.
    if (m_inSequence && target >= m_position && target - m_position <= kSeekPrerollFrames)
        return skipForward(target - m_position);
    if (target == m_length) {
        // Nothing is read there; a later seek repositions the decoder.
        clearPending();
        m_inSequence = false;
        m_position = target;
        return {};
    }
    return seekExactly(target);
}

Expected<void, AudioFileError> FfmpegAudioFileReader::openDecoder()
{
    avcodec_free_context(&m_decoder);
    avformat_close_input(&m_format);

    // The "file:" prefix keeps FFmpeg from reading a colon in the path as a protocol, and the
    // protocol list keeps a playlist disguised as an audio file from opening anything but files.
    const QByteArray url = "file:" + QFile::encodeName(QFileInfo(m_path).absoluteFilePath());
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int result = avformat_open_input(&m_format, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0)
        return failure(result);
    if (headerStatesPcm(m_format))
        m_format->probesize = std::min(m_format->probesize, kPcmProbeBytes);
    result = avformat_find_stream_info(m_format, nullptr);
    if (result < 0)
        return failure(result);

    const AVCodec* codec = nullptr;
    result = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (result == AVERROR_STREAM_NOT_FOUND)
        return failure(QStringLiteral("The file has no audio stream"));
    if (result == AVERROR_DECODER_NOT_FOUND || (result >= 0 && !codec))
        return failure(QStringLiteral("No decoder for the codec of the audio stream"));
    if (result < 0)
        return failure(result);
    m_streamIndex = result;
    for (unsigned i = 0; i < m_format->nb_streams; ++i)
        m_format->streams[i]->discard = int(i) == m_streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;

    const AVStream* stream = m_format->streams[m_streamIndex];
    if (stream->codecpar->sample_rate <= 0)
        return failure(QStringLiteral("The sample rate is not greater than 0"));
    m_decoder = avcodec_alloc_context3(codec);
    if (!m_packet)
        m_packet = av_packet_alloc();
    if (!m_frame)
        m_frame = av_frame_alloc();
    if (!m_decoder || !m_packet || !m_frame)
        return failure(AVERROR(ENOMEM));
    result = avcodec_parameters_to_context(m_decoder, stream->codecpar);
    if (result < 0)
        return failure(result);
    // With the packets' time base, libavcodec moves a frame's timestamp past the samples it skips
    // (encoder delay), so that the first decoded frame's timestamp marks frame 0.
    m_decoder->pkt_timebase = stream->time_base;
    m_decoder->thread_count = 1;
    result = avcodec_open2(m_decoder, codec, nullptr);
    if (result < 0)
        return failure(result);

    m_demuxerEnded = false;
    m_damagedPacketsInARow = 0;
    return {};
}

Expected<void, AudioFileError> FfmpegAudioFileReader::readFirstFrame()
{
    auto decoded = decodeFrame();
    if (!decoded)
        return decoded.takeError();
    if (!decoded.value())
        return failure(QStringLiteral("The file holds no decodable audio"));
    m_sampleRate = m_frame->sample_rate;
    m_channelCount = m_frame->ch_layout.nb_channels;
    if (m_sampleRate <= 0)
        return failure(QStringLiteral("The sample rate is not greater than 0"));
    if (m_channelCount < 1)
        return failure(QStringLiteral("The audio stream has no channels"));
    const int64_t timestamp = m_frame->pts != AV_NOPTS_VALUE ? m_frame->pts : m_frame->best_effort_timestamp;
    m_firstTimestamp = timestamp != AV_NOPTS_VALUE ? timestamp : 0;

    if (isContainer(m_format, "ogg"))
        m_lastPageOffset = OggLastPage::offset(m_path);

    if (auto converted = convertFrame(0); !converted)
        return converted.takeError();
    m_position = 0;
    m_inSequence = true;
    return {};
}

Expected<void, AudioFileError> FfmpegAudioFileReader::measureLength()
{
    auto declared = declaredLength();
    if (!declared)
        return declared.takeError();
    if (!declared.value()) {
        // The file states no exact length: decode it all once and count. This costs a full decode
        // at open, so it is kept to files that leave no other way (an MP3 without a Xing/Info tag,
        // a WAV written as a stream, formats whose declared length has not been proven exact).
        // Their seeks are placed by the index that the count builds, not by timestamps.
        auto counted = countRemainingFrames();
        if (!counted)
            return counted.takeError();
        m_length = counted.value();
        return {};
    }
    const DeclaredLength length = *declared.value();
    if (!length.knownComplete) {
        // Decode the last stretch to prove that the data reaches the declared end.
        auto end = decodedEnd(length.frames - kSeekPrerollFrames);
        if (!end)
            return end.takeError();
        if (end.value() < length.frames)
            return failure(kTruncatedMessage);
    }
    m_length = std::max<qint64>(length.frames, 0);
    return {};
}

Expected<std::optional<FfmpegAudioFileReader::DeclaredLength>, AudioFileError> FfmpegAudioFileReader::declaredLength() const
{
    const AVStream* stream = m_format->streams[m_streamIndex];
    const AVCodecID codec = stream->codecpar->codec_id;

    // Bytes of sample data that a WAV header declares and the file holds in full.
    std::optional<qint64> waveDataHeld;
    if (isContainer(m_format, "wav")) {
        // FFmpeg treats a data chunk larger than the file like a streamed file's unset size;
        // only the header tells that the file was cut short.
        const std::optional<WaveDataChunk> chunk = WaveDataChunk::read(m_path);
        if (chunk && chunk->sizeIsDeclared()) {
            if (chunk->dataOffset + chunk->declaredSize > QFileInfo(m_path).size())
                return failure(kTruncatedMessage);
            waveDataHeld = chunk->declaredSize;
        }
    }
    if (isContainer(m_format, "mp3")) {
        const std::optional<Mp3InfoTag> tag = Mp3InfoTag::read(m_path);
        const std::optional<DeclaredLength> length = tag ? declaredMp3Length(*tag) : std::nullopt;
        if (length && tag->streamBytes && !length->knownComplete)
            return failure(kTruncatedMessage);
        return length;
    }

    // Timestamps coarser than a sample (a container counting milliseconds) place nothing exactly.
    const bool timestampsResolveFrames = av_cmp_q(stream->time_base, AVRational{1, m_sampleRate}) <= 0;
    if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0 || !timestampsResolveFrames
        || m_format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE)
        return std::optional<DeclaredLength>();
    // The containers and codecs whose stated length is exact (the tests prove each):
    // WAV and AIFF with PCM (the data size or the frame count of the header), FLAC (the sample
    // count of STREAMINFO), Ogg Vorbis and Opus (the last page's granule position, which for Opus
    // counts the pre-skip too) and AAC in MP4 (the edit list, which excludes the padding that the
    // decoder produces after the last real sample). FFmpeg reads the Ogg granule position at the
    // end of the file, so an Ogg length cannot exceed the data; the others are checked.
    const bool exact = ((isContainer(m_format, "wav") || isContainer(m_format, "aiff")) && isPcm(codec))
        || (isContainer(m_format, "flac") && codec == AV_CODEC_ID_FLAC)
        || (isContainer(m_format, "ogg") && (codec == AV_CODEC_ID_VORBIS || codec == AV_CODEC_ID_OPUS))
        || (isContainer(m_format, "mov,mp4,m4a,3gp,3g2,mj2") && codec == AV_CODEC_ID_AAC);
    if (!exact)
        return std::optional<DeclaredLength>();
    // Frame 0 is the first decoded sample, which is where the declared duration starts.
    qint64 frames = framesOfDuration(stream->duration);
    if (codec == AV_CODEC_ID_OPUS)
        frames -= stream->codecpar->initial_padding;
    // PCM frames have a fixed size: a WAV whose data chunk lies in the file in full and holds
    // every declared frame needs no decode of its end to prove it.
    const int frameBytes = av_get_bits_per_sample(codec) / 8 * stream->codecpar->ch_layout.nb_channels;
    const bool waveHoldsAll = waveDataHeld && isPcm(codec) && frameBytes > 0 && frames * frameBytes <= *waveDataHeld;
    return std::optional<DeclaredLength>(DeclaredLength{frames, isContainer(m_format, "ogg") || waveHoldsAll});
}

std::optional<FfmpegAudioFileReader::DeclaredLength> FfmpegAudioFileReader::declaredMp3Length(const Mp3InfoTag& tag) const
{
    // The Xing/Info tag gives the frame count and its LAME extension the encoder delay and
    // padding. FFmpeg skips the delay and drops the padding itself but reports neither; the length
    // is taken from the tag only where FFmpeg read the same numbers (its duration and the first
    // frame's timestamp agree), so that the length and the decoded samples cannot part.
    if (tag.frameCount <= 0 || tag.sampleRate != m_sampleRate)
        return std::nullopt;
    const AVStream* stream = m_format->streams[m_streamIndex];
    const qint64 total = tag.frameCount * tag.samplesPerFrame;
    qint64 skipped = 0;
    qint64 end = total;
    if (tag.encoderDelay && tag.encoderPadding) {
        skipped = *tag.encoderDelay + kMp3DecoderDelay;
        end = std::min(total, total + kMp3DecoderDelay - *tag.encoderPadding);
    }
    const AVRational samples{1, m_sampleRate};
    if (stream->duration == AV_NOPTS_VALUE || av_rescale_q(stream->duration, stream->time_base, samples) != total
        || av_rescale_q(m_firstTimestamp, stream->time_base, samples) != skipped)
        return std::nullopt;
    // The tag's byte count proves the file complete without reading to its end.
    const bool complete = tag.streamBytes && QFileInfo(m_path).size() - tag.tagOffset >= *tag.streamBytes;
    return DeclaredLength{std::max<qint64>(end - skipped, 0), complete};
}

Expected<qint64, AudioFileError> FfmpegAudioFileReader::decodedEnd(qint64 fromFrame)
{
    const qint64 from = std::max<qint64>(fromFrame, 0);
    if (auto sought = seekExactly(from); !sought)
        return sought.takeError();
    if (!m_inSequence)
        return from;  // the data ends even before this
    // Counted on from a known position, so that only the timestamps at the seek matter.
    qint64 end = m_position + (m_pendingCount - m_pendingOffset);
    clearPending();
    m_inSequence = false;
    for (;;) {
        auto decoded = decodeFrame();
        if (!decoded)
            return decoded.takeError();
        if (!decoded.value())
            return end;
        end += m_frame->nb_samples;
    }
}

Expected<qint64, AudioFileError> FfmpegAudioFileReader::countRemainingFrames()
{
    // The first frame, decoded at open, starts the index.
    m_placement = Placement::index;
    m_frameIndex.assign(1, IndexEntry{m_firstTimestamp, 0});
    m_lastIndexedTimestamp = m_firstTimestamp;
    qint64 count = m_position + (m_pendingCount - m_pendingOffset);
    clearPending();
    m_inSequence = false;
    for (qint64 frameNumber = 1;; ++frameNumber) {
        auto decoded = decodeFrame();
        if (!decoded)
            return decoded.takeError();
        if (!decoded.value())
            return count;
        // Timestamps that do not grow cannot name a frame: such files are read from the beginning
        // for every seek.
        const int64_t timestamp = m_frame->pts != AV_NOPTS_VALUE ? m_frame->pts : m_frame->best_effort_timestamp;
        if (timestamp == AV_NOPTS_VALUE || timestamp <= m_lastIndexedTimestamp) {
            m_placement = Placement::fromStartOnly;
            m_frameIndex.clear();
        }
        m_lastIndexedTimestamp = timestamp;
        if (m_placement == Placement::index && frameNumber % kIndexInterval == 0)
            m_frameIndex.push_back(IndexEntry{timestamp, count});
        count += m_frame->nb_samples;
    }
}

Expected<bool, AudioFileError> FfmpegAudioFileReader::decodeFrame()
{
    for (;;) {
        int result = avcodec_receive_frame(m_decoder, m_frame);
        if (result >= 0) {
            m_damagedPacketsInARow = 0;
            return true;
        }
        if (result == AVERROR_EOF)
            return false;
        if (result != AVERROR(EAGAIN)) {
            // A damaged packet: skip it, as a player would.
            if (result == AVERROR(ENOMEM) || ++m_damagedPacketsInARow > kMaxDamagedPacketsInARow)
                return failure(result);
            continue;
        }
        if (m_demuxerEnded)
            return false;

        result = av_read_frame(m_format, m_packet);
        if (result == AVERROR(EAGAIN))
            continue;
        if (result == AVERROR_EOF || result == AVERROR_INVALIDDATA) {
            // Drain the frames the decoder still holds.
            m_demuxerEnded = true;
            avcodec_send_packet(m_decoder, nullptr);
            continue;
        }
        if (result < 0)
            return failure(result);
        if (m_packet->stream_index != m_streamIndex) {
            av_packet_unref(m_packet);
            continue;
        }
        if (m_awaitingFirstPacket) {
            m_awaitingFirstPacket = false;
            m_landedInLastPage = m_lastPageOffset && m_packet->pos >= *m_lastPageOffset;
        }
        result = avcodec_send_packet(m_decoder, m_packet);
        av_packet_unref(m_packet);
        if (result < 0 && result != AVERROR(EAGAIN)) {
            if (result == AVERROR(ENOMEM) || ++m_damagedPacketsInARow > kMaxDamagedPacketsInARow)
                return failure(result);
        }
    }
}

Expected<bool, AudioFileError> FfmpegAudioFileReader::restart(qint64 fromFrame)
{
    bool atStart = fromFrame <= 0;
    if (!atStart) {
        int64_t timestamp = timestampOfFrame(fromFrame);
        if (m_placement == Placement::index) {
            // The timestamp of an indexed frame at or before it: one the container holds.
            const auto after = std::upper_bound(m_frameIndex.begin(), m_frameIndex.end(), fromFrame,
                [](qint64 value, const IndexEntry& entry) { return value < entry.frame; });
            timestamp = std::prev(after)->timestamp;
        }
        int result = av_seek_frame(m_format, m_streamIndex, timestamp, AVSEEK_FLAG_BACKWARD);
        if (result < 0)
            result = avformat_seek_file(m_format, m_streamIndex, INT64_MIN, timestamp, timestamp, 0);
        if (result >= 0)
            avcodec_flush_buffers(m_decoder);
        else
            atStart = true;  // a file that cannot seek is read from its beginning
    }
    if (atStart) {
        // Open the file afresh, so that the decode repeats the one at open exactly: the encoder
        // delay skipped, the timestamps and the decoder's state (AAC noise substitution and AC-3
        // dither draw on a random generator).
        if (auto reopened = openDecoder(); !reopened)
            return reopened.takeError();
    }
    m_awaitingFirstPacket = true;
    m_landedInLastPage = false;
    m_demuxerEnded = false;
    m_damagedPacketsInARow = 0;
    m_inSequence = false;
    clearPending();
    return atStart;
}

Expected<FfmpegAudioFileReader::Alignment, AudioFileError> FfmpegAudioFileReader::decodeUpTo(qint64 target, bool fromStart)
{
    // The first frame whose position is known anchors the count: from the beginning that is the
    // first frame, as at open. After a seek it is a frame found in the index, or a frame whose
    // timestamp continues the one before (right after a seek some demuxers give wrong ones).
    std::optional<qint64> next;
    std::optional<qint64> stampedNext;
    for (;;) {
        auto decoded = decodeFrame();
        if (!decoded)
            return decoded.takeError();
        if (!decoded.value()) {
            if (!fromStart)
                return Alignment::landedLate;
            // The data ends before the target.
            m_position = target;
            return Alignment::reached;
        }
        const qint64 count = m_frame->nb_samples;
        std::optional<qint64> position = next;
        if (!position) {
            if (fromStart) {
                position = 0;
            } else if (m_placement == Placement::index) {
                position = indexedPosition();
            } else {
                const std::optional<qint64> stamped = framePosition();
                if (stamped && stamped == stampedNext)
                    position = stamped;
                stampedNext = stamped ? std::optional<qint64>(*stamped + count) : std::nullopt;
            }
            if (position && *position > target && !fromStart)
                return Alignment::landedLate;
        }
        if (!position)
            continue;
        next = *position + count;
        if (*next <= target)
            continue;
        if (!fromStart && m_landedInLastPage)
            return Alignment::landedLate;
        if (auto converted = convertFrame(target - *position); !converted)
            return converted.takeError();
        m_position = target;
        m_inSequence = true;
        return Alignment::reached;
    }
}

Expected<void, AudioFileError> FfmpegAudioFileReader::seekExactly(qint64 target)
{
    qint64 preroll = kSeekPrerollFrames + m_format->streams[m_streamIndex]->codecpar->seek_preroll;
    if (m_placement == Placement::fromStartOnly)
        preroll = target;
    for (;;) {
        auto atStart = restart(target - preroll);
        if (!atStart)
            return atStart.takeError();
        auto aligned = decodeUpTo(target, atStart.value());
        if (!aligned)
            return aligned.takeError();
        if (aligned.value() == Alignment::reached)
            return {};
        // The demuxer landed after the target, gave unusable timestamps or none that reach the
        // target: go back further, at last to the beginning.
        preroll *= 4;
    }
}

Expected<void, AudioFileError> FfmpegAudioFileReader::skipForward(qint64 frames)
{
    while (frames > 0) {
        if (m_pendingOffset == m_pendingCount) {
            auto refilled = refillPending();
            if (!refilled)
                return refilled.takeError();
            if (!refilled.value()) {
                m_position += frames;
                return {};
            }
        }
        const qint64 count = std::min(frames, m_pendingCount - m_pendingOffset);
        m_pendingOffset += count;
        m_position += count;
        frames -= count;
    }
    return {};
}

Expected<bool, AudioFileError> FfmpegAudioFileReader::refillPending()
{
    for (;;) {
        auto decoded = decodeFrame();
        if (!decoded)
            return decoded.takeError();
        if (!decoded.value()) {
            m_inSequence = false;
            return false;
        }
        if (auto converted = convertFrame(0); !converted)
            return converted.takeError();
        if (m_pendingCount > 0)
            return true;
    }
}

Expected<void, AudioFileError> FfmpegAudioFileReader::convertFrame(qint64 skip)
{
    const int frameChannels = m_frame->ch_layout.nb_channels;
    const qint64 count = m_frame->nb_samples;
    const size_t planes = size_t(std::max(frameChannels, m_channelCount));
    if (m_pending.size() < planes)
        m_pending.resize(planes);
    for (auto& plane : m_pending) {
        if (plane.size() < size_t(count))
            plane.resize(size_t(count));
    }

    if (m_frame->format == AV_SAMPLE_FMT_FLTP) {
        for (int c = 0; c < frameChannels; ++c)
            std::memcpy(m_pending[c].data(), m_frame->extended_data[c], size_t(count) * sizeof(float));
    } else if (count > 0) {
        // swresample only changes the sample format here: same layout and rate on both sides.
        if (!m_converter || m_converterFormat != m_frame->format || m_converterChannels != frameChannels) {
            swr_free(&m_converter);
            const int rate = m_frame->sample_rate > 0 ? m_frame->sample_rate : m_sampleRate;
            int result = swr_alloc_set_opts2(&m_converter, &m_frame->ch_layout, AV_SAMPLE_FMT_FLTP, rate,
                &m_frame->ch_layout, AVSampleFormat(m_frame->format), rate, 0, nullptr);
            if (result >= 0)
                result = swr_init(m_converter);
            if (result < 0) {
                swr_free(&m_converter);
                return failure(result);
            }
            m_converterFormat = m_frame->format;
            m_converterChannels = frameChannels;
        }
        m_planePointers.resize(size_t(frameChannels));
        for (int c = 0; c < frameChannels; ++c)
            m_planePointers[c] = reinterpret_cast<uint8_t*>(m_pending[c].data());
        const int converted = swr_convert(m_converter, m_planePointers.data(), int(count),
            const_cast<const uint8_t**>(m_frame->extended_data), int(count));
        if (converted < 0)
            return failure(converted);
        if (converted != count)
            return failure(QStringLiteral("The sample format conversion lost samples"));
    }
    // A frame with fewer channels than the stream started with leaves the others silent.
    for (int c = frameChannels; c < m_channelCount; ++c)
        std::fill_n(m_pending[c].begin(), count, 0.0f);
    m_pendingCount = count;
    m_pendingOffset = std::min(skip, count);
    return {};
}

void FfmpegAudioFileReader::clearPending()
{
    m_pendingOffset = 0;
    m_pendingCount = 0;
}

std::optional<qint64> FfmpegAudioFileReader::framePosition() const
{
    const int64_t timestamp = m_frame->pts != AV_NOPTS_VALUE ? m_frame->pts : m_frame->best_effort_timestamp;
    if (timestamp == AV_NOPTS_VALUE)
        return std::nullopt;
    return framesOfDuration(timestamp - m_firstTimestamp);
}

std::optional<qint64> FfmpegAudioFileReader::indexedPosition() const
{
    const int64_t timestamp = m_frame->pts != AV_NOPTS_VALUE ? m_frame->pts : m_frame->best_effort_timestamp;
    const auto entry = std::lower_bound(m_frameIndex.begin(), m_frameIndex.end(), timestamp,
        [](const IndexEntry& entry, int64_t value) { return entry.timestamp < value; });
    if (entry == m_frameIndex.end() || entry->timestamp != timestamp)
        return std::nullopt;
    return entry->frame;
}

int64_t FfmpegAudioFileReader::timestampOfFrame(qint64 frame) const
{
    const AVRational timeBase = m_format->streams[m_streamIndex]->time_base;
    return m_firstTimestamp
        + av_rescale_q_rnd(frame, AVRational{1, m_sampleRate}, timeBase,
            AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

qint64 FfmpegAudioFileReader::framesOfDuration(int64_t duration) const
{
    const AVRational timeBase = m_format->streams[m_streamIndex]->time_base;
    return av_rescale_q_rnd(duration, timeBase, AVRational{1, m_sampleRate},
        AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
}

AudioFileError FfmpegAudioFileReader::failure(const QString& message) const
{
    return AudioFileError{m_path, message};
}

AudioFileError FfmpegAudioFileReader::failure(int ffmpegError) const
{
    return AudioFileError{m_path, ffmpegMessage(ffmpegError)};
}

} // namespace quorvel
