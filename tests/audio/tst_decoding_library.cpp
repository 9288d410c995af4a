// The decoding module is loaded when decoding is first needed, once, however many threads ask at
// the same moment, and the readers it gives decode real files.
#include "AudioFileReader.h"
#include "AudioFixtures.h"
#include "DecodingLibrary.h"
#include "DecodingModuleFunctions.h"
#include "StereoConverter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using namespace quorvel;
using namespace quorvel::audio;

namespace {

// Whether a shared library whose file name starts with `name` is mapped into this process.
bool isMapped(const QByteArray& name)
{
    // Linux lists every mapping of the process here, one per line, with the path of the mapped
    // file at the end.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    // Read in one go: files under /proc report a size of zero, so a loop that trusts the size
    // would stop at once.
    for (const QByteArray& line : maps.readAll().split('\n')) {
        // A line without a slash gives -1 + 1 = 0 and is kept whole; it then starts with a
        // hexadecimal address and cannot match a library name.
        const QByteArray file = line.mid(line.lastIndexOf('/') + 1);
        // A prefix match, so a version suffix after ".so" still counts.
        if (file.startsWith(name))
            return true;
    }
    return false;
}

} // namespace

class TestDecodingLibrary : public QObject {
    Q_OBJECT

private slots:
    // Must stay first: Qt Test runs slots in the order of declaration, and the later ones load the
    // module into this same process.
    void ffmpegIsNotLoadedUntilDecodingIsNeeded();
    void threadsAskingTogetherShareOneLoad();
    void readersAndConvertersFromTheModuleWork();
};

void TestDecodingLibrary::ffmpegIsNotLoadedUntilDecodingIsNeeded()
{
    // Nothing this test links pulls FFmpeg in: the reader's interface alone loads nothing.
    QVERIFY(QFileInfo::exists(DecodingLibrary::modulePath()));
    QVERIFY(!isMapped("libavformat.so"));
    QVERIFY(!isMapped("libavcodec.so"));
    QVERIFY(!isMapped("libswresample.so"));
    QVERIFY(!isMapped(QFileInfo(DecodingLibrary::modulePath()).fileName().toUtf8()));
}

void TestDecodingLibrary::threadsAskingTogetherShareOneLoad()
{
    std::atomic<int> afterLoadRuns{0};
    std::atomic<bool> afterLoadSawTheModule{false};
    // Not atomic: it is written before afterLoadRuns is raised and read only after that count has
    // been seen as 1.
    std::thread::id afterLoadThread;
    std::atomic<bool> go{false};
    // Sized before the threads start, so each can write its own element without a lock.
    std::vector<const DecodingModuleFunctions*> answers(4, nullptr);
    std::vector<std::thread> askers;
    for (std::size_t i = 0; i < answers.size(); ++i)
        askers.emplace_back([&, i] {
            // Holds the askers back so that their calls fall as close together as possible.
            while (!go.load())
                std::this_thread::yield();
            answers[i] = DecodingLibrary::ensureLoaded();
        });
    DecodingLibrary::loadInBackground([&] {
        afterLoadThread = std::this_thread::get_id();
        afterLoadSawTheModule = isMapped("libavformat.so");
        // Raised last, as it publishes the two results above to the test thread.
        ++afterLoadRuns;
    });
    // A second background request starts nothing more.
    DecodingLibrary::loadInBackground([&] { ++afterLoadRuns; });
    // Released only now, so the four askers, this thread and the background request compete.
    go = true;
    const DecodingModuleFunctions* mine = DecodingLibrary::ensureLoaded();
    // Join before the first check: a failing QVERIFY returns, and destroying a joinable thread
    // ends the process.
    for (std::thread& asker : askers)
        asker.join();

    QVERIFY2(mine, qPrintable(DecodingLibrary::errorString()));
    QVERIFY(DecodingLibrary::errorString().isEmpty());
    for (const DecodingModuleFunctions* answer : answers)
        QCOMPARE(answer, mine);
    QCOMPARE(mine->version, DecodingModuleFunctions::currentVersion);
    QVERIFY(isMapped("libavformat.so"));
    // Polled, since ensureLoaded() returning here does not show that the callback has finished.
    QTRY_COMPARE(afterLoadRuns.load(), 1);
    QVERIFY(afterLoadSawTheModule.load());
    QVERIFY(afterLoadThread != std::this_thread::get_id());
}

void TestDecodingLibrary::readersAndConvertersFromTheModuleWork()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ramp.wav"));
    // Frame n holds n / 1000, so each sample tells its position: frame 999 is 0.999.
    QVERIFY(fixtures::writeFloatWave(path, 44100, 1, 1000, [](std::int64_t frame, int) { return float(frame) / 1000.0f; }));

    auto reader = AudioFileReader::open(path);
    QVERIFY2(reader, reader ? "" : qPrintable(reader.error().description()));
    QCOMPARE(reader.value()->lengthInFrames(), qint64(1000));
    std::vector<float> samples(1000);
    // One pointer per channel; the file is mono, so one is enough.
    float* channels[] = {samples.data()};
    auto read = reader.value()->read(channels, 1000);
    QVERIFY(read);
    QCOMPARE(read.value(), qint64(1000));
    QCOMPARE(samples[999], 0.999f);
    QVERIFY(AudioFileReader::readableFileExtensions().contains(QStringLiteral("wav")));

    // Mono to stereo at the same rate passes the samples through unchanged.
    std::unique_ptr<StereoConverter> converter = StereoConverter::create(44100, 1, 44100);
    QVERIFY(converter);
    // Two samples per frame, for as many frames as the converter says it may produce.
    std::vector<float> stereo(2 * std::size_t(converter->maxOutputFrames(1000)));
    const float* planar[] = {samples.data()};
    const int produced = converter->convert(planar, 1000, stereo.data());
    QCOMPARE(produced, 1000);
    // Output is interleaved: frame 500 lies at 1000 (left) and 1001 (right), both 0.5.
    QCOMPARE(stereo[2 * 500], samples[500]);
    QCOMPARE(stereo[2 * 500 + 1], samples[500]);
}

QTEST_GUILESS_MAIN(TestDecodingLibrary)
#include "tst_decoding_library.moc"
