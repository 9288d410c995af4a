#include "AudioFileReader.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace quorvel;

namespace {

using Channels = std::vector<std::vector<float>>;

// 1.5 s at 44.1 kHz and one frame more, so that no codec frame size divides it.
constexpr qint64 kSourceFrames = 66151;
// Short enough for an Ogg file of a single page.
constexpr qint64 kShortSourceFrames = 13000;

// How a fixture's exact length is known independently of the reader.
enum class LengthSource {
    sourceFrames,  // the encoder removed its delay and padding: the frame count of the source
    containerDuration,  // what the container declares (FFmpeg's AAC muxer declares a few frames less than it was fed)
    mp3FrameCount,  // nothing states the delay: every decoded MP3 frame counts (1152 samples each)
};

// What the decoded samples are compared with.
enum class Content {
    exact,  // lossless: equal to the source
    aligned,  // lossy: the source, delayed by nothing
    unaligned,  // lossy, with the encoder delay left in (nothing in the file states it)
};

struct Fixture {
    QString path;
    int rate = 0;
    int channels = 0;
    qint64 length = 0;
    Content content = Content::exact;
    // Largest difference allowed between a seek-then-read and a full decode.
    float seekTolerance = 0.0f;
};

// Band-limited pseudo-random noise on the 16-bit grid: every lossless format stores it exactly,
// lossy codecs keep it well, and no stretch of it repeats, so a sample identifies its frame and a
// cross-correlation finds any shift. Each channel has its own noise.
Channels sourceSignal(int channels, qint64 frames)
{
    Channels samples(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
    for (int c = 0; c < channels; ++c) {
        quint32 state = 0x9e3779b9u * quint32(c + 1);
        double low = 0.0;
        double lower = 0.0;
        for (qint64 i = 0; i < frames; ++i) {
            state = state * 1664525u + 1013904223u;
            const double white = double(state >> 8) / double(1 << 24) * 2.0 - 1.0;
            low += 0.35 * (white - low);
            lower += 0.35 * (low - lower);
            const double value = std::clamp(lower * 1.6, -0.9, 0.9);
            samples[c][size_t(i)] = float(std::lround(value * 32768.0)) / 32768.0f;
        }
    }
    return samples;
}

QByteArray interleavedFloat32(const Channels& signal)
{
    const size_t channels = signal.size();
    const size_t frames = signal.front().size();
    std::vector<float> interleaved(channels * frames);
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < channels; ++c)
            interleaved[i * channels + c] = signal[c][i];
    return QByteArray(reinterpret_cast<const char*>(interleaved.data()), qsizetype(interleaved.size() * sizeof(float)));
}

QByteArray run(const QString& program, const QStringList& arguments, const QString& outputFile = QString())
{
    QProcess process;
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

qint64 ffprobeStreamValue(const QString& path, const QString& entry, const QStringList& extra = {})
{
    const QByteArray output = run(QStringLiteral("ffprobe"),
        extra
            + QStringList{"-v", "error", "-select_streams", "a:0", "-show_entries", "stream=" + entry, "-of",
                "default=noprint_wrappers=1:nokey=1", path});
    return output.trimmed().toLongLong();
}

std::unique_ptr<AudioFileReader> openOrFail(const QString& path)
{
    auto opened = AudioFileReader::open(path);
    if (!opened)
        qWarning("%s", qPrintable(opened.error().description()));
    return opened ? std::move(opened.value()) : nullptr;
}

// Reads from the current position to the end (or `limit` frames) in blocks of the given sizes, used
// in turn.
Channels readToEnd(AudioFileReader& reader, const std::vector<qint64>& blockSizes, qint64 limit = -1)
{
    Channels result(size_t(reader.channelCount()));
    std::vector<std::vector<float>> block(size_t(reader.channelCount()));
    std::vector<float*> pointers(size_t(reader.channelCount()));
    for (size_t turn = 0;; ++turn) {
        qint64 size = blockSizes[turn % blockSizes.size()];
        if (limit >= 0)
            size = std::min<qint64>(size, limit - qint64(result.front().size()));
        if (size == 0)
            return result;
        for (size_t c = 0; c < block.size(); ++c) {
            block[c].assign(size_t(size), 0.0f);
            pointers[c] = block[c].data();
        }
        auto read = reader.read(pointers.data(), size);
        if (!read) {
            qWarning("%s", qPrintable(read.error().description()));
            return {};
        }
        if (read.value() == 0)
            return result;
        for (size_t c = 0; c < block.size(); ++c)
            result[c].insert(result[c].end(), block[c].begin(), block[c].begin() + read.value());
    }
}

// The first frame at which the two differ by more than the tolerance, or -1.
qint64 firstDifference(const Channels& actual, const Channels& expected, qint64 expectedOffset, qint64 count,
    float tolerance)
{
    for (size_t c = 0; c < actual.size(); ++c)
        for (qint64 i = 0; i < count; ++i)
            if (std::abs(actual[c][size_t(i)] - expected[c][size_t(expectedOffset + i)]) > tolerance)
                return i;
    return -1;
}

// The shift (decoded frame minus source frame) at which the decoded channel best matches the source,
// with its normalised correlation.
std::pair<int, double> bestShift(const std::vector<float>& decoded, const std::vector<float>& source)
{
    const qint64 length = qint64(std::min(decoded.size(), source.size()));
    const qint64 start = length / 4;
    const qint64 window = std::min<qint64>(4096, length / 4);
    const int range = 1500;
    int best = 0;
    double bestCorrelation = -1.0;
    double sourceEnergy = 0.0;
    for (qint64 i = 0; i < window; ++i)
        sourceEnergy += double(source[size_t(start + i)]) * source[size_t(start + i)];
    for (int shift = -range; shift <= range; ++shift) {
        double product = 0.0;
        double decodedEnergy = 0.0;
        for (qint64 i = 0; i < window; ++i) {
            const double d = decoded[size_t(start + shift + i)];
            product += d * source[size_t(start + i)];
            decodedEnergy += d * d;
        }
        const double correlation = product / std::sqrt(sourceEnergy * decodedEnergy + 1e-30);
        if (correlation > bestCorrelation) {
            bestCorrelation = correlation;
            best = shift;
        }
    }
    return {best, bestCorrelation};
}

} // namespace

class TestAudioFileReader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void lengthAndContent_data();
    void lengthAndContent();
    void seekThenReadEqualsFullDecode_data();
    void seekThenReadEqualsFullDecode();
    void oddBlockSizesReadTheSameSamples_data();
    void oddBlockSizesReadTheSameSamples();
    void otherFormatsReadToTheirLength_data();
    void otherFormatsReadToTheirLength();
    void refusesWhatIsNotPlayableAudio_data();
    void refusesWhatIsNotPlayableAudio();
    void everyReadFormatIsAmongTheReadableExtensions();

private:
    QString pathOf(const QString& fileName) const { return m_dir.filePath(fileName); }
    QString rawSource(int channels, qint64 frames);
    void encode(const QString& name, const QString& fileName, int rate, int channels, const QStringList& codec,
        LengthSource lengthSource, Content content, float seekTolerance = 0.0f, qint64 frames = kSourceFrames);
    void writeRefusedFixtures();
    void addFixtureRows();

    QTemporaryDir m_dir;
    QMap<QString, Fixture> m_fixtures;
    QMap<QString, QString> m_otherFormats;
    QMap<int, Channels> m_sources;
};

// The source signal as raw samples; shorter ones are the start of the longest.
QString TestAudioFileReader::rawSource(int channels, qint64 frames)
{
    const QString path = pathOf(QStringLiteral("source-%1-%2.f32").arg(channels).arg(frames));
    if (!m_sources.contains(channels))
        m_sources.insert(channels, sourceSignal(channels, kSourceFrames));
    if (!QFile::exists(path)) {
        Channels samples = m_sources[channels];
        for (auto& channel : samples)
            channel.resize(size_t(frames));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(interleavedFloat32(samples)) < 0)
            qFatal("cannot write %s", qPrintable(path));
    }
    return path;
}

void TestAudioFileReader::encode(const QString& name, const QString& fileName, int rate, int channels,
    const QStringList& codec, LengthSource lengthSource, Content content, float seekTolerance, qint64 frames)
{
    const QString path = pathOf(fileName);
    const QStringList input{"-v", "error", "-y", "-f", "f32le", "-ar", QString::number(rate), "-ac",
        QString::number(channels), "-i", rawSource(channels, frames)};
    if (codec.endsWith("pipe:1"))
        run(QStringLiteral("ffmpeg"), input + codec, path);
    else
        run(QStringLiteral("ffmpeg"), input + codec + QStringList{path});

    qint64 length = frames;
    if (lengthSource == LengthSource::containerDuration)
        length = ffprobeStreamValue(path, QStringLiteral("duration_ts"));
    else if (lengthSource == LengthSource::mp3FrameCount)
        length = 1152 * ffprobeStreamValue(path, QStringLiteral("nb_read_packets"), {"-count_packets"});
    m_fixtures.insert(name, Fixture{path, rate, channels, length, content, seekTolerance});
}

void TestAudioFileReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    using L = LengthSource;
    using C = Content;
    encode("WAV 16-bit", "s16.wav", 44100, 2, {"-c:a", "pcm_s16le"}, L::sourceFrames, C::exact);
    encode("WAV float", "f32.wav", 44100, 2, {"-c:a", "pcm_f32le"}, L::sourceFrames, C::exact);
    // Three bytes a sample: the length comes from the data chunk's size in whole frames.
    encode("WAV 24-bit", "s24.wav", 48000, 2, {"-c:a", "pcm_s24le"}, L::sourceFrames, C::exact);
    // Written to a pipe, the header leaves the sizes unset.
    encode("WAV streamed", "streamed.wav", 44100, 2, {"-c:a", "pcm_s16le", "-f", "wav", "pipe:1"}, L::sourceFrames,
        C::exact);
    encode("WAV mono", "mono.wav", 44100, 1, {"-c:a", "pcm_s16le"}, L::sourceFrames, C::exact);
    encode("AIFF", "s16.aiff", 44100, 2, {"-c:a", "pcm_s16be"}, L::sourceFrames, C::exact);
    encode("FLAC", "stereo.flac", 44100, 2, {"-c:a", "flac"}, L::sourceFrames, C::exact);
    encode("FLAC 5.1", "surround.flac", 48000, 6, {"-c:a", "flac"}, L::sourceFrames, C::exact);
    // Not among the formats whose stated length is relied on: measured by decoding at open.
    encode("ALAC in M4A", "lossless.m4a", 44100, 2, {"-c:a", "alac"}, L::sourceFrames, C::exact);
    encode("MP3 CBR", "cbr.mp3", 44100, 2, {"-c:a", "libmp3lame", "-b:a", "128k"}, L::sourceFrames, C::aligned);
    encode("MP3 VBR", "vbr.mp3", 44100, 2, {"-c:a", "libmp3lame", "-q:a", "4"}, L::sourceFrames, C::aligned);
    encode("MP3 mono 22.05 kHz", "mono22.mp3", 22050, 1, {"-c:a", "libmp3lame", "-b:a", "64k"}, L::sourceFrames,
        C::aligned);
    encode("MP3 VBR without Xing tag", "vbr-no-xing.mp3", 44100, 2,
        {"-c:a", "libmp3lame", "-q:a", "4", "-write_xing", "0"}, L::mp3FrameCount, C::unaligned);
    // Without perceptual noise substitution: noise-coded bands come from the decoder's random
    // generator, which a seek cannot put back in its state, so they differ after a seek.
    encode("AAC in M4A", "stereo.m4a", 44100, 2, {"-c:a", "aac", "-aac_pns", "0", "-b:a", "160k"},
        L::containerDuration, C::aligned);
    encode("AAC 5.1 in M4A", "surround.m4a", 48000, 6, {"-c:a", "aac", "-aac_pns", "0", "-b:a", "384k"},
        L::containerDuration, C::aligned);
    encode("Ogg Vorbis", "stereo.ogg", 44100, 2, {"-c:a", "libvorbis", "-q:a", "6"}, L::sourceFrames, C::aligned);
    // Opus decodes only at 48 kHz; after a seek it converges to, but does not equal, a full decode.
    encode("Opus", "stereo.opus", 48000, 2, {"-c:a", "libopus", "-b:a", "128k"}, L::sourceFrames, C::aligned, 1e-3f);
    // A short sound fits in one Ogg page, which is then also the last.
    encode("Ogg Vorbis, one page", "short.ogg", 44100, 2, {"-c:a", "libvorbis", "-q:a", "6"}, L::sourceFrames,
        C::aligned, 0.0f, kShortSourceFrames);
    encode("Opus, one page", "short.opus", 48000, 2, {"-c:a", "libopus", "-b:a", "128k"}, L::sourceFrames, C::aligned,
        1e-3f, kShortSourceFrames);
    writeRefusedFixtures();

    // Containers whose timestamps are coarser than a sample, and a codec whose delay nothing states.
    const auto other = [this](const QString& name, const QString& fileName, int rate, const QStringList& codec) {
        run(QStringLiteral("ffmpeg"),
            QStringList{"-v", "error", "-y", "-f", "f32le", "-ar", QString::number(rate), "-ac", "2", "-i",
                rawSource(2, kSourceFrames)}
                + codec + QStringList{pathOf(fileName)});
        m_otherFormats.insert(name, pathOf(fileName));
    };
    other("Opus in WebM", "stereo.webm", 48000, {"-c:a", "libopus"});
    other("AAC in Matroska", "stereo.mka", 44100, {"-c:a", "aac"});
    other("AC-3", "stereo.ac3", 48000, {"-c:a", "ac3"});
}

void TestAudioFileReader::addFixtureRows()
{
    QTest::addColumn<QString>("name");
    for (auto it = m_fixtures.cbegin(); it != m_fixtures.cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key();
}

void TestAudioFileReader::lengthAndContent_data()
{
    addFixtureRows();
}

void TestAudioFileReader::lengthAndContent()
{
    QFETCH(QString, name);
    const Fixture fixture = m_fixtures.value(name);
    auto reader = openOrFail(fixture.path);
    QVERIFY(reader);
    QCOMPARE(reader->sampleRate(), double(fixture.rate));
    QCOMPARE(reader->channelCount(), fixture.channels);
    QCOMPARE(reader->lengthInFrames(), fixture.length);
    QCOMPARE(reader->position(), 0);

    // One read asking for more than there is gets exactly the length, and nothing after it.
    const Channels decoded = readToEnd(*reader, {fixture.length + 5000});
    QCOMPARE(qint64(decoded.size()), qint64(fixture.channels));
    QCOMPARE(qint64(decoded.front().size()), fixture.length);
    QCOMPARE(reader->position(), fixture.length);

    const Channels& source = m_sources[fixture.channels];
    switch (fixture.content) {
    case Content::exact: {
        const qint64 difference = firstDifference(decoded, source, 0, fixture.length, 0.0f);
        QVERIFY2(difference < 0, qPrintable(QStringLiteral("differs from the source at frame %1").arg(difference)));
        break;
    }
    case Content::aligned:
        for (int c = 0; c < fixture.channels; ++c) {
            if (fixture.channels == 6 && c == 3)
                continue;  // the LFE channel, of which the encoder keeps only the lowest frequencies
            const auto [shift, correlation] = bestShift(decoded[c], source[c]);
            QVERIFY2(correlation > 0.9, qPrintable(QStringLiteral("channel %1 correlation %2").arg(c).arg(correlation)));
            QCOMPARE(shift, 0);
        }
        break;
    case Content::unaligned:
        break;
    }
}

void TestAudioFileReader::seekThenReadEqualsFullDecode_data()
{
    addFixtureRows();
}

void TestAudioFileReader::seekThenReadEqualsFullDecode()
{
    QFETCH(QString, name);
    const Fixture fixture = m_fixtures.value(name);
    auto reader = openOrFail(fixture.path);
    QVERIFY(reader);
    const Channels full = readToEnd(*reader, {fixture.length + 1});
    QCOMPARE(qint64(full.front().size()), fixture.length);

    const qint64 length = fixture.length;
    // Backwards and forwards, near and far, into the start and onto the last frame; each seek is
    // followed by a read of up to 2048 frames.
    const std::vector<qint64> targets{length / 2 + 17, 0, 3000, 1000, length * 3 / 10 + 11, length - 1300, length - 1,
        3, length};
    for (const qint64 target : targets) {
        QVERIFY(reader->seek(target));
        QCOMPARE(reader->position(), target);
        const qint64 expected = std::min<qint64>(2048, length - target);
        const Channels block = readToEnd(*reader, {1024, 555}, 2048);
        QCOMPARE(qint64(block.front().size()), expected);
        const qint64 difference = firstDifference(block, full, target, expected, fixture.seekTolerance);
        QVERIFY2(difference < 0,
            qPrintable(QStringLiteral("after a seek to %1, frame %2 differs").arg(target).arg(target + difference)));
    }

    // Targets outside the file are clamped to it.
    QVERIFY(reader->seek(length + 1000));
    QCOMPARE(reader->position(), length);
    QVERIFY(reader->seek(-50));
    QCOMPARE(reader->position(), 0);
    const Channels fromStart = readToEnd(*reader, {4096});
    QCOMPARE(firstDifference(fromStart, full, 0, length, fixture.seekTolerance), -1);
}

void TestAudioFileReader::oddBlockSizesReadTheSameSamples_data()
{
    addFixtureRows();
}

void TestAudioFileReader::oddBlockSizesReadTheSameSamples()
{
    QFETCH(QString, name);
    const Fixture fixture = m_fixtures.value(name);
    auto whole = openOrFail(fixture.path);
    auto blocks = openOrFail(fixture.path);
    QVERIFY(whole && blocks);
    const Channels expected = readToEnd(*whole, {fixture.length});
    const Channels actual = readToEnd(*blocks, {1, 7, 333, 4097, 64});
    QCOMPARE(qint64(actual.front().size()), fixture.length);
    QCOMPARE(firstDifference(actual, expected, 0, fixture.length, 0.0f), -1);
}

void TestAudioFileReader::otherFormatsReadToTheirLength_data()
{
    QTest::addColumn<QString>("path");
    for (auto it = m_otherFormats.cbegin(); it != m_otherFormats.cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.value();
}

// Any audio FFmpeg decodes opens; its length is what decoding delivers, from the start and after
// seeks, even where the container's timestamps are too coarse to place a frame.
void TestAudioFileReader::otherFormatsReadToTheirLength()
{
    QFETCH(QString, path);
    auto reader = openOrFail(path);
    QVERIFY(reader);
    QCOMPARE(reader->channelCount(), 2);
    const qint64 length = reader->lengthInFrames();
    QVERIFY2(length >= kSourceFrames && length < kSourceFrames + 4096, qPrintable(QString::number(length)));
    const Channels full = readToEnd(*reader, {3000});
    QCOMPARE(qint64(full.front().size()), length);
    for (const qint64 target : {length / 2, length - 1, qint64(10)}) {
        QVERIFY(reader->seek(target));
        QCOMPARE(reader->position(), target);
        const Channels rest = readToEnd(*reader, {777});
        QCOMPARE(qint64(rest.front().size()), length - target);
        if (target == length / 2) {
            // Placed to the frame, though noise substitution or dither may differ after a seek.
            const std::vector<float> expected(full.front().begin() + target, full.front().end());
            const auto [shift, correlation] = bestShift(rest.front(), expected);
            QVERIFY2(correlation > 0.9, qPrintable(QString::number(correlation)));
            QCOMPARE(shift, 0);
        }
    }
}

void TestAudioFileReader::writeRefusedFixtures()
{
    const auto write = [this](const QString& fileName, const QByteArray& bytes) {
        QFile file(pathOf(fileName));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(fileName));
    };
    const auto truncated = [&](const QString& from, const QString& to) {
        QFile file(pathOf(from));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(from));
        write(to, file.readAll().left(file.size() * 6 / 10));
    };
    const auto noise = [](qsizetype size) {
        QByteArray bytes(size, '\0');
        quint32 state = 12345;
        for (char& byte : bytes) {
            state = state * 1103515245u + 12345u;
            byte = char(state >> 24);
        }
        return bytes;
    };
    const auto littleEndian = [](quint32 value, int size) {
        QByteArray bytes;
        for (int i = 0; i < size; ++i)
            bytes.append(char((value >> (8 * i)) & 0xff));
        return bytes;
    };
    const auto waveFile = [&](quint16 formatTag, quint32 sampleRate, const QByteArray& data) {
        QByteArray format = littleEndian(formatTag, 2) + littleEndian(2, 2) + littleEndian(sampleRate, 4)
            + littleEndian(sampleRate * 4, 4) + littleEndian(4, 2) + littleEndian(16, 2);
        QByteArray body = "WAVEfmt " + littleEndian(16, 4) + format + "data" + littleEndian(quint32(data.size()), 4) + data;
        return "RIFF" + littleEndian(quint32(body.size()), 4) + body;
    };

    write("empty.wav", QByteArray());
    write("text.wav", QByteArray("This is a note about the show, not a sound.\n").repeated(200));
    write("noise.mp3", noise(256 * 1024));
    // An ID3v2 tag that claims 256 MiB, then noise.
    write("huge-tag.mp3", QByteArray("ID3\x04\x00\x00\x7f\x7f\x7f\x7f", 10) + noise(64 * 1024));
    write("rate-zero.wav", waveFile(1, 0, noise(44100 * 4)));
    // A format tag no decoder knows.
    write("unknown-codec.wav", waveFile(0x7a7a, 44100, noise(44100 * 4)));
    // An AAC stream whose packets hold noise.
    {
        QFile file(pathOf("stereo.m4a"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read stereo.m4a");
        QByteArray bytes = file.readAll();
        const qsizetype box = bytes.indexOf("mdat") - 4;
        const auto byteAt = [&](qsizetype i) { return quint32(quint8(bytes[box + i])); };
        const qsizetype boxSize = qsizetype((byteAt(0) << 24) | (byteAt(1) << 16) | (byteAt(2) << 8) | byteAt(3));
        bytes.replace(box + 8, boxSize - 8, noise(boxSize - 8));
        write("noise-in-aac.m4a", bytes);
    }
    truncated("s16.wav", "truncated.wav");
    truncated("s16.aiff", "truncated.aiff");
    truncated("stereo.flac", "truncated.flac");
    truncated("cbr.mp3", "truncated.mp3");
    truncated("stereo.m4a", "truncated.m4a");
    run(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-t", "0.5",
                                      "-c:v", "mjpeg", pathOf("video-only.avi")});
}

void TestAudioFileReader::refusesWhatIsNotPlayableAudio_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("reason");  // part of the message, when the reader words it itself
    QTest::newRow("missing file") << "missing.wav" << "";
    QTest::newRow("empty file") << "empty.wav" << "";
    QTest::newRow("text named .wav") << "text.wav" << "";
    QTest::newRow("random bytes") << "noise.mp3" << "";
    QTest::newRow("huge ID3 tag over noise") << "huge-tag.mp3" << "";
    QTest::newRow("sample rate 0") << "rate-zero.wav" << "";
    QTest::newRow("unknown codec") << "unknown-codec.wav" << "";
    QTest::newRow("undecodable packets") << "noise-in-aac.m4a" << "no decodable audio";
    QTest::newRow("video only") << "video-only.avi" << "no audio stream";
    QTest::newRow("truncated WAV") << "truncated.wav" << "ends before";
    QTest::newRow("truncated AIFF") << "truncated.aiff" << "ends before";
    QTest::newRow("truncated FLAC") << "truncated.flac" << "ends before";
    QTest::newRow("truncated MP3") << "truncated.mp3" << "ends before";
    QTest::newRow("truncated M4A") << "truncated.m4a" << "";
}

void TestAudioFileReader::refusesWhatIsNotPlayableAudio()
{
    QFETCH(QString, fileName);
    QFETCH(QString, reason);
    const QString path = pathOf(fileName);
    auto opened = AudioFileReader::open(path);
    QVERIFY2(!opened, qPrintable(fileName + " was accepted"));
    QCOMPARE(opened.error().path, path);
    QVERIFY(!opened.error().message.isEmpty());
    QVERIFY2(opened.error().message.contains(reason), qPrintable(opened.error().message));
}

// The import panel offers files by these extensions: every fixture that reads has its own among them.
void TestAudioFileReader::everyReadFormatIsAmongTheReadableExtensions()
{
    const QStringList extensions = AudioFileReader::readableFileExtensions();
    QStringList paths = m_otherFormats.values();
    for (const Fixture& fixture : std::as_const(m_fixtures))
        paths.append(fixture.path);
    for (const QString& path : std::as_const(paths)) {
        const QString extension = QFileInfo(path).suffix();
        QVERIFY2(extensions.contains(extension), qPrintable(extension));
    }
}

QTEST_GUILESS_MAIN(TestAudioFileReader)
#include "tst_audio_file_reader.moc"
