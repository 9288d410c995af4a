// The trim editor in its window with the application's real store and cue player (offline, on
// virtual time): loading a cue, the time fields, the keys, the controls while the main player
// plays, applying as one undo step, and a preview heard through the offline output.
#include "ApplicationRig.h"
#include "AudioTrimEditorView.h"
#include "OfflineOutputStream.h"
#include "TrimEditorWindow.h"
#include "TrimMarkerLayout.h"
#include "TrimPreviewController.h"
#include "TrimTimeField.h"
#include "TrimWaveformCanvas.h"
#include "TrimWaveformView.h"
#include "WaveformModel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <cmath>

using namespace quorvel;
using namespace quorvel::ui;

namespace {

constexpr int kRate = 48000;
constexpr double kFileSeconds = 10;
// Each frame's sample tells which frame it is: a ramp over the whole file.
constexpr double kRampTop = 0.9;

double frameOfSample(float value)
{
    return double(value) / kRampTop * kFileSeconds * kRate;
}

QStringList fieldTexts(const TrimTimeField& field)
{
    return {field.componentField(TrimTimeComponent::hours)->text(),
            field.componentField(TrimTimeComponent::minutes)->text(),
            field.componentField(TrimTimeComponent::seconds)->text()};
}

} // namespace

class AudioTrimEditorTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ApplicationRig> m_rig;
    QUuid m_cueID;
    QUuid m_otherCueID;

    AudioTrimEditorView& open(const QUuid& cueID)
    {
        TrimEditorWindow* window = m_rig->windows.showTrimEditor(cueID);
        return *window->editor();
    }

    void setTrim(const QUuid& id, double start, double end)
    {
        m_rig->store.updateCue(id, QStringLiteral("setup"), [&](Cue& cue) {
            cue.trimStart = start;
            cue.trimEnd = end;
        });
    }

    // The left channel the offline output rendered over `seconds` of virtual time.
    std::vector<float> run(double seconds)
    {
        m_rig->playbackScheduler.advance(seconds);
        std::vector<float> left;
        if (audio::OfflineOutputStream* stream = m_rig->backend.stream(std::nullopt)) {
            const std::vector<float> samples = stream->takeRenderedSamples();
            for (std::size_t i = 0; i < samples.size(); i += 2)
                left.push_back(samples[i]);
        }
        return left;
    }

    static bool silent(const std::vector<float>& left)
    {
        return std::all_of(left.begin(), left.end(), [](float v) { return v == 0.0f; });
    }

    static void typeInto(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

private slots:
    void init()
    {
        m_rig = std::make_unique<ApplicationRig>();
        QVERIFY(m_rig->store.createNewProject(m_rig->path("Show")));
        const QString ramp = m_rig->path("ramp.wav");
        const std::int64_t frames = std::int64_t(kFileSeconds * kRate);
        QVERIFY(fixtures::writeFloatWave(ramp, kRate, 2, frames, [frames](std::int64_t frame, int) {
            return float(kRampTop * double(frame) / double(frames));
        }));
        m_rig->store.importAudioFiles({ramp, m_rig->writeTone("other.wav")});
        QCOMPARE(m_rig->store.project().cues.size(), 2);
        m_cueID = m_rig->store.project().cues.at(0).id;
        m_otherCueID = m_rig->store.project().cues.at(1).id;
        QCOMPARE(m_rig->store.cue(m_cueID)->duration, kFileSeconds);
    }

    void cleanup()
    {
        m_rig.reset();
        // Waveform analyses run on the global pool: let them end and their results arrive while the
        // application still handles events, so that none is left half-delivered at exit.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    void opensWithTheCueTrimInTheFields()
    {
        setTrim(m_cueID, 1.234, 0);
        AudioTrimEditorView& editor = open(m_cueID);
        QVERIFY(!editor.showsEmptyState());
        QCOMPARE(fieldTexts(*editor.startField()), (QStringList{"00", "00", "01.23"}));
        QCOMPARE(fieldTexts(*editor.endField()), (QStringList{"00", "00", "10.00"}));
        QCOMPARE(editor.trimmedLengthLabel()->text(), QStringLiteral("00:00:08.77"));
        QCOMPARE(editor.cueNameLabel()->text(), m_rig->store.cue(m_cueID)->name);
        QCOMPARE(editor.waveformView()->markers().previewPosition, 1.23);
        // The whole file's waveform arrives from its analysis.
        QTRY_COMPARE(editor.waveform().samples().size(), WaveformModel::targetSampleCount);
        QTRY_VERIFY(editor.waveformView()->canvas()->paintedTileCount() > 0);
    }

    void aMissingCueShowsTheEmptyState()
    {
        AudioTrimEditorView& editor = open(QUuid::createUuid());
        QVERIFY(editor.showsEmptyState());
        editor.handlePreviewSpaceKey();
        QVERIFY(!editor.preview().isPlaying());
    }

    void typedTimes_data()
    {
        QTest::addColumn<bool>("start");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        // START may reach 0.01 before END (6 s here).
        QTest::newRow("75 seconds: 59.99, then the START range") << true << "75" << 5.99 << "05.99";
        QTest::newRow("comma decimal sign") << true << "1,5" << 1.5 << "01.50";
        QTest::newRow("not a number keeps the value") << true << "x" << 1.0 << "01.00";
        QTest::newRow("END past the file") << false << "75" << 10.0 << "10.00";
    }

    void typedTimes()
    {
        QFETCH(bool, start);
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(QString, shown);
        setTrim(m_cueID, 1, 6);
        AudioTrimEditorView& editor = open(m_cueID);
        TrimTimeField* field = start ? editor.startField() : editor.endField();
        typeInto(field->componentField(TrimTimeComponent::seconds), text);
        QCOMPARE(start ? editor.draft().trimStart : editor.draft().trimEnd, value);
        QCOMPARE(field->componentField(TrimTimeComponent::seconds)->text(), shown);
        QCOMPARE(start ? editor.waveformView()->markers().trimStart : editor.waveformView()->markers().trimEnd, value);
        // Nothing reaches the project before apply.
        QCOMPARE(m_rig->store.cue(m_cueID)->trimStart, 1.0);
    }

    void zoomKeys()
    {
        AudioTrimEditorView& editor = open(m_cueID);
        QWidget* window = editor.window();
        QTest::keyClick(window, Qt::Key_R);
        QCOMPARE(editor.draft().zoom(), 1.0);
        // Held T: the repeats keep zooming, up to 8.
        QTest::keyPress(window, Qt::Key_T);
        for (int i = 0; i < 40; ++i) {
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_T, Qt::NoModifier, QStringLiteral("t"), true);
            QApplication::sendEvent(window, &repeat);
        }
        QCOMPARE(editor.draft().zoom(), 8.0);
        QCOMPARE(editor.zoomSlider()->value(), 32);
        QCOMPARE(editor.waveformView()->zoom(), 8.0);
        QTest::keyClick(window, Qt::Key_R);
        QCOMPARE(editor.draft().zoom(), 7.75);
        // With a modifier the key is not the editor's.
        QTest::keyClick(window, Qt::Key_R, Qt::ShiftModifier);
        QCOMPARE(editor.draft().zoom(), 7.75);
        editor.zoomSlider()->setValue(6);
        QCOMPARE(editor.draft().zoom(), 1.5);
    }

    // Keys typed into a time field are the field's; a matched key elsewhere reaches no widget; a
    // click outside the field commits it.
    void keysAndTextEditing()
    {
        setTrim(m_cueID, 1, 6);
        AudioTrimEditorView& editor = open(m_cueID);
        QWidget* window = editor.window();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QLineEdit* seconds = editor.startField()->componentField(TrimTimeComponent::seconds);
        seconds->setFocus();
        QVERIFY(seconds->hasFocus());
        seconds->selectAll();
        QTest::keyClicks(seconds, "2 t");
        QCOMPARE(seconds->text(), QStringLiteral("2 t"));
        QCOMPARE(editor.draft().zoom(), 1.0);
        QVERIFY(!editor.preview().isPlaying());
        seconds->selectAll();
        QTest::keyClicks(seconds, "2.5");
        QTest::mouseClick(editor.waveformView()->viewport(), Qt::LeftButton, {}, QPoint(5, 300));
        QVERIFY(!seconds->hasFocus());
        QCOMPARE(editor.draft().trimStart, 2.5);

        // Space on a focused button would click it: the monitor takes it first.
        QPushButton* cancel = editor.cancelButton();
        QSignalSpy clicks(cancel, &QPushButton::clicked);
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Space);
        QVERIFY(clicks.isEmpty());
        QTRY_VERIFY(editor.preview().isPlaying());
        QTest::keyClick(cancel, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(clicks.isEmpty());
        QVERIFY(!editor.preview().isPlaying());
        QVERIFY(window->isVisible());
    }

    // A held key: Space plays once however its repeats arrive (an odd number of them would leave
    // the preview paused if each toggled it), T zooms once per press and repeat.
    void holdingAKey_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<quint32>("scanCode");
        QTest::addColumn<bool>("flaggedByPlatform");
        QTest::addColumn<bool>("previewPlays");
        QTest::addColumn<double>("zoom");

        // The XKB keycodes of Space and T.
        QTest::newRow("Space, repeats flagged as such") << int(Qt::Key_Space) << 65u << true << true << 1.0;
        // The X11 platform flags a repeat only when the repeated press is already queued when it
        // reads the release; otherwise a repeat looks like a new press at the release's time.
        QTest::newRow("Space, repeats as X11 release and press pairs")
            << int(Qt::Key_Space) << 65u << false << true << 1.0;
        QTest::newRow("T, repeats flagged as such") << int(Qt::Key_T) << 28u << true << false << 2.0;
        QTest::newRow("T, repeats as X11 release and press pairs") << int(Qt::Key_T) << 28u << false << false << 2.0;
    }

    void holdingAKey()
    {
        QFETCH(int, qtKey);
        QFETCH(quint32, scanCode);
        QFETCH(bool, flaggedByPlatform);
        QFETCH(bool, previewPlays);
        QFETCH(double, zoom);

        AudioTrimEditorView& editor = open(m_cueID);
        QVERIFY(QTest::qWaitForWindowActive(editor.window()));
        // A focused button would be clicked by a Space that reached it.
        QPushButton* cancel = editor.cancelButton();
        QSignalSpy clicks(cancel, &QPushButton::clicked);
        cancel->setFocus();
        const QString text = qtKey == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("t");
        const auto key = [&](QEvent::Type type, quint64 timestamp, bool autoRepeat) {
            QKeyEvent event(type, qtKey, Qt::NoModifier, scanCode, 0, 0, text, autoRepeat);
            event.setTimestamp(timestamp);
            QApplication::sendEvent(cancel, &event);
        };

        key(QEvent::KeyPress, 1000, false);
        for (const quint64 repeatedAt : {1500, 1540, 1580}) {
            key(QEvent::KeyRelease, repeatedAt, flaggedByPlatform);
            key(QEvent::KeyPress, repeatedAt, flaggedByPlatform);
        }
        key(QEvent::KeyRelease, 1700, false);

        QTRY_COMPARE(editor.preview().isPlaying(), previewPlays);
        QCOMPARE(editor.draft().zoom(), zoom);
        QVERIFY(clicks.isEmpty());
        QVERIFY(editor.window()->isVisible());
    }

    void controlsWhileTheMainPlayerPlays_data()
    {
        QTest::addColumn<bool>("playsTheTrimmedCue");
        QTest::newRow("another cue plays") << false;
        QTest::newRow("the trimmed cue plays") << true;
    }

    void controlsWhileTheMainPlayerPlays()
    {
        QFETCH(bool, playsTheTrimmedCue);
        AudioTrimEditorView& editor = open(m_cueID);
        QVERIFY(editor.previewButton()->isEnabled());
        QVERIFY(editor.applyButton()->isEnabled());
        QVERIFY(editor.mainPlaybackNotice()->isHidden());
        editor.handlePreviewSpaceKey();
        QTRY_VERIFY(editor.preview().isPlaying());
        QCOMPARE(editor.previewButton()->text(), QStringLiteral("再生位置で一時停止"));

        // The main player starting stops the preview.
        m_rig->player.togglePlayback(m_rig->store.cue(playsTheTrimmedCue ? m_cueID : m_otherCueID));
        m_rig->playbackScheduler.advance(0.2);
        QVERIFY(m_rig->player.isPlaying());
        QVERIFY(!editor.preview().isPlaying());
        QCOMPARE(editor.previewButton()->text(), QStringLiteral("再生位置で再生"));

        editor.handlePreviewSpaceKey();
        QTest::keyClick(editor.window(), Qt::Key_Space);
        QVERIFY(!editor.preview().isPlaying());
        QVERIFY(!editor.previewButton()->isEnabled());
        QVERIFY(!editor.applyButton()->isEnabled());
        QVERIFY(editor.cancelButton()->isEnabled());
        QVERIFY(!editor.mainPlaybackNotice()->isHidden());
        QCOMPARE(editor.resetButton()->isEnabled(), !playsTheTrimmedCue);

        m_rig->player.pause();
        QVERIFY(editor.mainPlaybackNotice()->isHidden());
        QVERIFY(editor.applyButton()->isEnabled());
        QVERIFY(editor.resetButton()->isEnabled());
    }

    void applyStoresAValidTrimAsOneUndoStep()
    {
        const Cue before = *m_rig->store.cue(m_cueID);
        AudioTrimEditorView& editor = open(m_cueID);
        QPointer<QWidget> window = editor.window();
        typeInto(editor.startField()->componentField(TrimTimeComponent::seconds), "9.999");
        QCOMPARE(editor.draft().trimStart, 9.99);
        editor.applyTrim(false);
        QCOMPARE(m_rig->store.cue(m_cueID)->trimStart, 9.99);
        QCOMPARE(m_rig->store.cue(m_cueID)->trimEnd, 10.0);
        // A second apply soon after joins the same undo step.
        editor.resetTrim();
        QCOMPARE(m_rig->store.cue(m_cueID)->trimStart, 9.99);  // the working copy only
        editor.applyButton()->click();
        QCOMPARE(m_rig->store.cue(m_cueID)->trimStart, 0.0);
        QTRY_VERIFY(!window);  // applied and closed
        QVERIFY(m_rig->store.undoLastChange());
        QCOMPARE(*m_rig->store.cue(m_cueID), before);
    }

    void applyReloadsThePausedCueAtItsNewStart()
    {
        m_rig->player.togglePlayback(m_rig->store.cue(m_cueID));
        m_rig->playbackScheduler.advance(0.5);
        m_rig->player.pause();
        QCOMPARE(m_rig->player.playbackStatus(), PlaybackStatus::paused);
        AudioTrimEditorView& editor = open(m_cueID);
        typeInto(editor.startField()->componentField(TrimTimeComponent::seconds), "2");
        editor.applyTrim(true);
        QCOMPARE(m_rig->player.currentCueID(), std::optional<QUuid>(m_cueID));
        QCOMPARE(m_rig->player.playbackStatus(), PlaybackStatus::stopped);
        // Its window is now 2 s to the end of the file, and it plays from there.
        QCOMPARE(m_rig->player.currentTime(), 0.0);
        QCOMPARE(m_rig->player.duration(), kFileSeconds - 2);
        m_rig->player.togglePlayback(m_rig->store.cue(m_cueID));
        const std::vector<float> left = run(0.1);
        QVERIFY(!left.empty());
        QVERIFY(std::abs(frameOfSample(left.at(left.size() - 1)) - 2.1 * kRate) < 0.02 * kRate);
    }

    // A preview heard through the offline output: from a dragged position, paused, resumed, back
    // to START with Return, then played to END and cut exactly there.
    void previewWithRealSound()
    {
        setTrim(m_cueID, 1, 3);
        AudioTrimEditorView& editor = open(m_cueID);
        QWidget* window = editor.window();
        TrimWaveformCanvas* canvas = editor.waveformView()->canvas();
        const QPoint label = canvas->markerLayout().previewLabel().center().toPoint();
        const double xAtTwo = canvas->markers().xOfTime(2.0, canvas->layoutGeometry().contentWidth());
        QTest::mousePress(canvas, Qt::LeftButton, {}, label);
        QTest::mouseMove(canvas, QPoint(int(std::round(xAtTwo)), label.y()));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(int(std::round(xAtTwo)), label.y()));
        QVERIFY2(std::abs(editor.draft().previewPosition - 2.0) <= 0.01, qPrintable(QString::number(editor.draft().previewPosition)));
        const double from = editor.draft().previewPosition;

        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(editor.preview().isPlaying());
        std::vector<float> left = run(0.3);
        // Past the 5 ms fade-in, each sample is the file's frame at that moment.
        const std::size_t firstSound =
            std::size_t(std::find_if(left.begin(), left.end(), [](float v) { return v != 0.0f; }) - left.begin());
        QVERIFY(firstSound < left.size());
        const std::size_t steady = firstSound + kRate / 100;
        QVERIFY(std::abs(frameOfSample(left.at(steady)) - (from * kRate + double(steady - firstSound) + 1)) <= 2);

        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY(editor.preview().isPaused());
        const double pausedAt = editor.preview().currentTime();
        run(0.05);
        QVERIFY(silent(run(0.3)));
        QCOMPARE(editor.waveformView()->markers().previewCurrentTime, std::optional<double>(pausedAt));

        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(editor.preview().isPlaying());
        left = run(0.2);
        const auto resumed = std::find_if(left.begin(), left.end(), [](float v) { return v > 0.0f; });
        QVERIFY(resumed != left.end());
        QVERIFY(std::abs(frameOfSample(*(resumed + kRate / 100)) - pausedAt * kRate) < 0.02 * kRate);

        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(!editor.preview().isPlaying());
        QCOMPARE(editor.draft().previewPosition, 1.0);
        run(0.05);
        QVERIFY(silent(run(0.2)));

        QTest::keyClick(window, Qt::Key_Space);
        QTRY_VERIFY(editor.preview().isPlaying());
        left = run(2.5);
        QVERIFY(!editor.preview().isPlaying());
        const auto first = std::find_if(left.begin(), left.end(), [](float v) { return v != 0.0f; });
        const auto last = std::find_if(left.rbegin(), left.rend(), [](float v) { return v != 0.0f; });
        QVERIFY(first != left.end());
        const std::size_t firstIndex = std::size_t(first - left.begin());
        const std::size_t lastIndex = left.size() - 1 - std::size_t(last - left.rbegin());
        // Two seconds of sound from START, not a frame more.
        const double steadyFrame = frameOfSample(left.at(firstIndex + kRate / 10));
        QVERIFY(std::abs(steadyFrame - (1.0 * kRate + kRate / 10)) <= 2);
        const double lastFrame = steadyFrame + double(lastIndex - (firstIndex + kRate / 10));
        QVERIFY2(std::abs(lastFrame - (3.0 * kRate - 1)) <= 1, qPrintable(QString::number(lastFrame)));
    }

    void gainChangesReachThePreview()
    {
        AudioTrimEditorView& editor = open(m_cueID);
        editor.handlePreviewSpaceKey();
        m_rig->store.updateCue(m_cueID, QStringLiteral("cue.volume"), [](Cue& cue) { cue.volume = 0.5; });
        QCOMPARE(editor.preview().cueGain(), 0.5);
        CueProject project = m_rig->store.project();
        project.masterVolume = 0.25;
        m_rig->store.correctProject([&](CueProject& replaced) { replaced = project; });
        QCOMPARE(editor.preview().masterGain(), 0.25);
    }
};

QTEST_MAIN(AudioTrimEditorTest)
#include "tst_audio_trim_editor.moc"
