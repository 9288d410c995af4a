// The cue inspector over a real store and the offline player: field edits and their undo steps,
// the colour grid, the gain entry's rules, the trim button and the design-height scaling.
#include "ApplicationRig.h"
#include "ContentView.h"
#include "CueColorButton.h"
#include "CueInformationPanel.h"
#include "CueInspectorModel.h"
#include "CueInspectorView.h"
#include "DecibelEntryField.h"
#include "OutputPanel.h"
#include "SafetyLockButton.h"
#include "SingleLineSlider.h"
#include "TabularDigitLabel.h"
#include "TrimEditorWindow.h"
#include "WorkspaceContainer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QKeyEvent>
#include <QtTest>

#include <cmath>

using namespace quorvel;
using namespace quorvel::ui;

namespace {

double selectedVolume(const ApplicationRig& rig)
{
    return rig.store.selectedCue()->volume;
}

// Types as the operator does: the field's text replaced keystroke by keystroke, then Return.
void typeAndSubmit(DecibelEntryField& field, const QString& text)
{
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Delete);
    for (const QChar character : text) {  // key events carrying the text: not only ASCII
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(&field, &press);
    }
    QTest::keyClick(&field, Qt::Key_Return);
}

} // namespace

class CueInspectorTest : public QObject {
    Q_OBJECT

private slots:
    void gainEntry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("volume");
        QTest::addColumn<QString>("shownAfter");
        QTest::newRow("minus sign, decimal comma") << QStringLiteral("\u221212,5") << std::pow(10.0, -12.5 / 20)
                                                   << QStringLiteral("-12.5");
        QTest::newRow("below the floor") << QStringLiteral("-100") << 0.001 << QStringLiteral("-60.0");
        QTest::newRow("above +30") << QStringLiteral("45") << DecibelScale::maximumCueVolume << QStringLiteral("30.0");
        QTest::newRow("rounded to 0.1") << QStringLiteral(" 2.46 ") << std::pow(10.0, 2.5 / 20)
                                        << QStringLiteral("2.5");
        QTest::newRow("letters") << QStringLiteral("laut") << 1.0 << QStringLiteral("0.0");
    }
    void gainEntry()
    {
        QFETCH(QString, typed);
        QFETCH(double, volume);
        QFETCH(QString, shownAfter);
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        CueInspectorView view(rig.services);
        DecibelEntryField& field = view.cuePanel().gainField();
        QCOMPARE(field.text(), QStringLiteral("0.0"));
        typeAndSubmit(field, typed);
        QVERIFY(qFuzzyCompare(selectedVolume(rig), volume));
        QCOMPARE(field.text(), shownAfter);
        QCOMPARE(view.cuePanel().gainSlider().value(), DecibelScale::cueGainDecibels(volume));
    }

    void gainFieldReadsTheStoredVolume_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<QString>("shown");
        QTest::newRow("silence") << 0.0 << QStringLiteral("-60.0");
        QTest::newRow("unity") << 1.0 << QStringLiteral("0.0");
        QTest::newRow("half") << 0.5 << QStringLiteral("-6.0");
    }
    void gainFieldReadsTheStoredVolume()
    {
        QFETCH(double, volume);
        QFETCH(QString, shown);
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        CueInspectorView view(rig.services);
        rig.store.updateSelectedCue(std::nullopt, [&](Cue& cue) { cue.volume = volume; });
        QCOMPARE(view.cuePanel().gainField().text(), shown);
    }

    // A locked gain disables the field and the slider and ignores a commit; the lock itself is
    // an undoable cue field.
    void lockedGainStaysAsItIs()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        CueInspectorView view(rig.services);
        CueInformationPanel& panel = view.cuePanel();
        panel.gainLock().activate();
        QVERIFY(rig.store.selectedCue()->volumeLocked);
        QVERIFY(!panel.gainField().isEnabled());
        QVERIFY(!panel.gainSlider().isEnabled());
        panel.gainField().setText(QStringLiteral("-20"));
        panel.commitEditedCueGain();
        QCOMPARE(selectedVolume(rig), 1.0);
        QCOMPARE(panel.gainField().text(), QStringLiteral("0.0"));
        view.model().setCueGainDBFS(-20);
        QCOMPARE(selectedVolume(rig), 1.0);

        QVERIFY(rig.store.undoLastChange());
        QVERIFY(!rig.store.selectedCue()->volumeLocked);
        QVERIFY(panel.gainField().isEnabled());
        QVERIFY(!panel.gainLock().isLocked());
    }

    // Text typed for one cue never lands on the next one selected.
    // Selecting cues never edits the show: a focus passing through the gain field commits
    // nothing, and text typed for one cue is dropped when another is selected.
    void selectionIsNotAnEdit_data()
    {
        QTest::addColumn<QString>("typed");       // typed into the field for the first cue
        QTest::addColumn<bool>("switchAndBack");  // the second cue is selected, then the first again
        QTest::newRow("focus in and out") << QString() << false;
        QTest::newRow("focus, another cue and back") << QString() << true;
        QTest::newRow("typed, then another cue and back") << QStringLiteral("-30") << true;
    }

    void selectionIsNotAnEdit()
    {
        QFETCH(QString, typed);
        QFETCH(bool, switchAndBack);
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 2));
        const QList<Cue> cues = rig.store.project().cues;
        for (const Cue& cue : cues)
            rig.store.updateCue(cue.id, std::nullopt, [](Cue& edited) { edited.volume = 0.5; });
        QVERIFY(rig.store.save());
        CueInspectorView view(rig.services);
        view.resize(320, 925);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        DecibelEntryField& field = view.cuePanel().gainField();
        field.setFocus();
        QVERIFY(field.hasFocus());
        if (!typed.isEmpty()) {
            field.selectAll();
            QTest::keyClicks(&field, typed);
        }
        if (switchAndBack) {
            rig.store.setSelectedCueID(cues[1].id);
            QCOMPARE(field.text(), QStringLiteral("-6.0"));
            rig.store.setSelectedCueID(cues[0].id);
            field.setFocus();
        }
        field.clearFocus();
        QCOMPARE(field.text(), QStringLiteral("-6.0"));
        for (const Cue& cue : cues)
            QCOMPARE(rig.store.cue(cue.id)->volume, 0.5);
        QVERIFY(!rig.store.hasUnsavedChanges());
    }

    // A playing cue follows its gain at once (the tone peaks at −12.04 dBFS).
    void playingCueFollowsItsGain()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        CueInspectorView view(rig.services);
        rig.playSelectedCue();
        rig.playbackScheduler.advance(0.3);
        QVERIFY(std::abs(rig.player.meterLevels().leftPre + 12.04f) < 0.3f);
        typeAndSubmit(view.cuePanel().gainField(), QStringLiteral("-6"));
        rig.playbackScheduler.advance(0.3);
        QVERIFY(std::abs(rig.player.meterLevels().leftPre + 18.06f) < 0.3f);
    }

    // Typing a name or notes in one go is one undo step; every keystroke is in the project at once.
    void typedFieldsAreOneUndoStepEach()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        const QString original = rig.store.selectedCue()->name;
        CueInspectorView view(rig.services);
        QLineEdit& name = view.cuePanel().nameField();
        QCOMPARE(name.text(), original);
        name.selectAll();
        QTest::keyClicks(&name, QStringLiteral("Intro"));
        QCOMPARE(rig.store.selectedCue()->name, QStringLiteral("Intro"));
        QTest::keyClicks(&view.cuePanel().notesField(), QStringLiteral("cue 1"));
        QCOMPARE(rig.store.selectedCue()->notes, QStringLiteral("cue 1"));

        QVERIFY(rig.store.undoLastChange());
        QCOMPARE(rig.store.selectedCue()->notes, QString());
        QCOMPARE(view.cuePanel().notesField().toPlainText(), QString());
        QCOMPARE(rig.store.selectedCue()->name, QStringLiteral("Intro"));
        QVERIFY(rig.store.undoLastChange());
        QCOMPARE(rig.store.selectedCue()->name, original);
        QCOMPARE(name.text(), original);
    }

    void colourGrid()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        CueInspectorView view(rig.services);
        const QList<CueColorButton*>& buttons = view.cuePanel().colorButtons();
        QCOMPARE(buttons.size(), 8);
        QCOMPARE(buttons[1]->toolTip(), QStringLiteral("青"));
        QCOMPARE(buttons[1]->accessibleName(), QStringLiteral("表示色 青"));
        QCOMPARE(buttons[7]->accessibleName(), QStringLiteral("表示色 黒"));
        buttons[1]->click();
        QCOMPARE(rig.store.selectedCue()->colorHex, QStringLiteral("#1E88E5"));
        buttons[6]->click();
        QCOMPARE(rig.store.selectedCue()->colorHex, QStringLiteral("#8E24AA"));
    }

    // The trim button asks for the selected cue's editor; in the project window's workspace the
    // editor opens.
    void trimButtonOpensTheCuesEditor()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        auto* view = qobject_cast<CueInspectorView*>(rig.window.workspace()->contentView()->inspector());
        QVERIFY(view);
        QSignalSpy requests(view, &CueInspectorView::trimEditorRequested);
        QCOMPARE(view->cuePanel().durationValue().text(), QStringLiteral("00:04"));
        view->cuePanel().trimButton().click();
        const QUuid id = *rig.store.selectedCueID();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).at(0).value<QUuid>(), id);
        QVERIFY(rig.windows.trimEditor(id));
    }

    void withoutACueEverythingIsEmptyAndDisabled()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        CueInspectorView view(rig.services);
        rig.store.setSelectedCueID(std::nullopt);
        CueInformationPanel& panel = view.cuePanel();
        QVERIFY(!panel.nameField().isEnabled());
        QCOMPARE(panel.nameField().text(), QString());
        QVERIFY(!panel.notesField().isEnabled());
        QVERIFY(!panel.trimButton().isEnabled());
        QVERIFY(!panel.gainLock().isEnabled());
        QVERIFY(!panel.gainField().isEnabled());
        QCOMPARE(panel.gainField().text(), QString());
        QVERIFY(panel.gainSlider().isHidden());
        QCOMPARE(panel.durationValue().text(), QStringLiteral(" "));
        for (CueColorButton* button : panel.colorButtons())
            QVERIFY(!button->isEnabled());
        // Edits arriving anyway are ignored.
        const CueProject before = rig.store.project();
        view.model().setName(QStringLiteral("x"));
        view.model().setCueGainDBFS(-3);
        QCOMPARE(rig.store.project(), before);
    }

    // Everything in the information group lies inside it, at rest nothing overlaps, and the
    // notes show two lines at rest, not only while edited. While the notes are edited their field
    // grows with the text up to 5 lines over the sections below, and it is back to its two lines
    // at rest when the editing ends.
    void notesGrowWhileEditedInsideTheGroup()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        CueInspectorView view(rig.services);
        view.resize(320, 925);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        CueInformationPanel& panel = view.cuePanel();
        QCOMPARE(panel.geometry(), QRect(12, 12, 296, 422));
        QCOMPARE(view.outputPanel().geometry().top(), 12 + 422 + 4);
        QVERIFY(view.outputPanel().geometry().bottom() < 925);
        QList<QWidget*> shown;
        for (QWidget* child : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible())
                shown.append(child);
        for (QWidget* child : shown) {
            QVERIFY2(panel.rect().contains(child->geometry()), qPrintable(child->accessibleName()));
            for (QWidget* other : shown)
                QVERIFY2(child == other || !child->geometry().intersects(other->geometry()),
                         qPrintable(child->accessibleName() + QStringLiteral(" / ") + other->accessibleName()));
        }

        QPlainTextEdit& notes = panel.notesField();
        const int resting = notes.height();
        const double line = QFontMetricsF(notes.font()).lineSpacing();
        const double chrome = 2 * (2 + notes.frameWidth());
        QVERIFY2(resting >= std::floor(2 * line + chrome), qPrintable(QString::number(resting)));
        const auto heightFor = [&](int lines) {
            return CueInformationPanel::notesFieldHeight(true, lines, line, chrome, resting);
        };
        notes.setFocus();
        QVERIFY(notes.hasFocus());
        QCOMPARE(notes.height(), qRound(heightFor(2)));
        QCOMPARE(notes.height(), resting);
        QTest::keyClicks(&notes, QStringLiteral("one"));
        QCOMPARE(notes.height(), qRound(heightFor(2)));
        for (const QString& next : {QStringLiteral("two"), QStringLiteral("three"), QStringLiteral("four")}) {
            QTest::keyClick(&notes, Qt::Key_Return);
            QTest::keyClicks(&notes, next);
        }
        QCOMPARE(rig.store.selectedCue()->notes, QStringLiteral("one\ntwo\nthree\nfour"));
        QCOMPARE(notes.height(), qRound(heightFor(4)));
        for (int extra = 0; extra < 3; ++extra) {
            QTest::keyClick(&notes, Qt::Key_Return);
            QTest::keyClicks(&notes, QStringLiteral("more"));
        }
        QCOMPARE(notes.height(), qRound(heightFor(5)));
        QVERIFY(notes.height() < 6 * line);
        QVERIFY(panel.rect().contains(notes.geometry()));

        panel.nameField().setFocus();
        QCOMPARE(notes.height(), resting);
        QCOMPARE(notes.verticalScrollBar()->value(), 0);
    }

    // The playing length keeps its width as its digits change, also in a font whose own digits
    // differ in width.
    void durationDigitsTakeEqualWidth()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        CueInspectorView view(rig.services);
        view.resize(320, 925);
        view.show();
        TabularDigitLabel* duration = &view.cuePanel().durationValue();
        QCOMPARE(duration->font().pixelSize(), 14);
        QCOMPARE(duration->text(), QStringLiteral("00:04"));

        QFont proportional(QStringLiteral("Noto Serif CJK JP"));
        proportional.setPixelSize(14);
        const QFontMetricsF metrics(proportional);
        QVERIFY(metrics.horizontalAdvance(QStringLiteral("11:11")) < metrics.horizontalAdvance(QStringLiteral("00:08")));
        duration->setFont(proportional);
        duration->setText(QStringLiteral("11:11"));
        const int ones = duration->sizeHint().width();
        duration->setText(QStringLiteral("00:08"));
        QCOMPARE(duration->sizeHint().width(), ones);
        QVERIFY(ones >= metrics.horizontalAdvance(QStringLiteral("00:08")));
    }

    // In a shorter window the whole panel shrinks uniformly; it never grows.
    void scalesToTheAvailableHeight_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("scale");
        QTest::newRow("design height") << 925 << 1.0;
        QTest::newRow("700 high") << 700 << 700.0 / 925;
        QTest::newRow("taller") << 1200 << 1.0;
    }
    void scalesToTheAvailableHeight()
    {
        QFETCH(int, height);
        QFETCH(double, scale);
        ApplicationRig rig;
        CueInspectorView view(rig.services);
        view.resize(300, height);
        view.show();
        QCOMPARE(view.scale().factor(), scale);
        // The sections are placed on whole pixels, so their own scale is within a pixel of it.
        QVERIFY(std::abs(view.cuePanel().scale().factor() - scale) < 0.01);
        QVERIFY(std::abs(view.outputPanel().scale().factor() - scale) < 0.01);
        QCOMPARE(view.outputPanel().geometry().bottom() <= height, true);
    }
};

QTEST_MAIN(CueInspectorTest)
#include "tst_cue_inspector.moc"
