/*
 * Exercises PreopenedAudioFiles with numbered wave files on disk. A test names a path to
 * preopen(), polls isReady() while the file is opened in the background, then calls take() for the
 * reader. Both source files are written afresh before each test function and data row, so a test
 * may rewrite or remove one without affecting the next.
 */
#include "AudioFixtures.h"
#include "PreopenedAudioFiles.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace quorvel;

namespace {

// Frame n of channel 0 holds (n + 1) / 100000, so the first frames read show where a reader stands.
bool writeNumbered(const QString& path, std::int64_t frames)
{
    return fixtures::writeFloatWave(path, 48000, 2, frames, [](std::int64_t n, int c) {
        return c == 0 ? float(n + 1) / 100000.0f : 0.0f;
    });
}

// Gives the left channel, or an empty vector when the read fails or comes up short, so a
// comparison with expected samples fails instead of seeing leftover zeros. The right buffer is
// there because the files are stereo.
std::vector<float> firstFrames(AudioFileReader& reader, int frames)
{
    const auto count = std::size_t(frames);
    std::vector<float> left(count);
    std::vector<float> right(count);
    float* channels[] = {left.data(), right.data()};
    const auto read = reader.read(channels, frames);
    if (!read || read.value() != frames)
        return {};
    return left;
}

} // namespace

class PreopenedAudioFilesTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // A failed check here keeps the test function from running on incomplete files.
        QVERIFY(m_dir.isValid());
        m_first = m_dir.filePath(QStringLiteral("first.wav"));
        m_second = m_dir.filePath(QStringLiteral("second.wav"));
        QVERIFY(writeNumbered(m_first, 48000));
        QVERIFY(writeNumbered(m_second, 24000));
    }

    void handsOutTheOpenedFileOnceAtItsStart()
    {
        PreopenedAudioFiles files;
        files.preopen(m_first);
        QTRY_VERIFY(files.isReady(m_first));
        // Asking for a path that was not preopened gives nothing and must leave the ready file in
        // place.
        QVERIFY(!files.take(m_second));
        std::unique_ptr<AudioFileReader> reader = files.take(m_first);
        QVERIFY(reader);
        QCOMPARE(reader->lengthInFrames(), 48000);
        const std::vector<float> left = firstFrames(*reader, 3);
        // Exact equality can hold: 1 and 100000 are exact floats, so their quotient rounds to the
        // same value as 1e-5f.
        QCOMPARE(left, (std::vector<float>{1e-5f, 2e-5f, 3e-5f}));
        QVERIFY(!files.take(m_first));
        QVERIFY(!files.isReady(m_first));
    }

    void aFileChangedSinceItWasOpenedIsNotHandedOut_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("rewritten longer") << 0;
        QTest::newRow("same size, modified later") << 1;
        QTest::newRow("removed") << 2;
    }

    void aFileChangedSinceItWasOpenedIsNotHandedOut()
    {
        QFETCH(int, change);
        PreopenedAudioFiles files;
        files.preopen(m_first);
        QTRY_VERIFY(files.isReady(m_first));
        QFile file(m_first);
        switch (change) {
        case 0:
            QVERIFY(writeNumbered(m_first, 96000));
            break;
        case 1:
            // ReadWrite does not truncate, so the size stays the same and the modification time
            // alone differs.
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(file.fileTime(QFileDevice::FileModificationTime).addSecs(5),
                                     QFileDevice::FileModificationTime));
            break;
        case 2:
            QVERIFY(file.remove());
            break;
        }
        // The file was ready before the change, so an empty result cannot mean it was still being
        // opened.
        QVERIFY(!files.take(m_first));
    }

    void keepsTheNewestFilesAndSkipsOnesThatDoNotOpen()
    {
        PreopenedAudioFiles files(2);
        const QString missing = m_dir.filePath(QStringLiteral("missing.wav"));
        files.preopen(missing);
        files.preopen(m_first);
        files.preopen(m_second);
        files.preopen(m_second);  // already under way: not opened twice
        // One worker opens them in turn: once the last is ready, the others have been tried.
        QTRY_VERIFY(files.isReady(m_second));
        // Two places, and the repeated request for the second file must not have pushed this one
        // out.
        QVERIFY(files.isReady(m_first));
        QVERIFY(!files.take(missing));
        QVERIFY(files.take(m_second));
        // The repeated request left no spare reader behind.
        QVERIFY(!files.take(m_second));

        const QString third = m_dir.filePath(QStringLiteral("third.wav"));
        QVERIFY(writeNumbered(third, 1000));
        // Taking the second file freed its place, so the first and third now fill both.
        files.preopen(third);
        files.preopen(m_second);  // a third file in two places: the oldest, the first, is let go
        QTRY_VERIFY(files.isReady(m_second));
        QVERIFY(files.isReady(third));
        QVERIFY(!files.take(m_first));
    }

private:
    QTemporaryDir m_dir;
    QString m_first;
    QString m_second;
};

QTEST_GUILESS_MAIN(PreopenedAudioFilesTest)
#include "tst_preopened_audio_files.moc"
