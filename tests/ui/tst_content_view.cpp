// The workspace of the project window: its columns and toolbar, the layout and locks it keeps in
// the project (with their undo steps), the player area's scaling, the meter rule and deleting the
// selected cue.
#include "ApplicationRig.h"
#include "ContentView.h"
#include "CueListColumnView.h"
#include "DesignScaledContainer.h"
#include "DesignScaledWidget.h"
#include "EmptyStateView.h"
#include "ImmediateOutlinedControlButton.h"
#include "PlaybackTimesPanelView.h"
#include "PlayerAreaView.h"
#include "PlayerHeaderView.h"
#include "PlaylistSidebarView.h"
#include "TransportPanel.h"
#include "WaveformModel.h"
#include "WaveformSectionView.h"
#include "WidthResizeDivider.h"
#include "WorkspaceContainer.h"
#include "WorkspaceLayoutState.h"

#include <QToolButton>
#include <QVariantAnimation>
#include <QtTest>

#include <functional>

using namespace quorvel;
using namespace quorvel::ui;

using SessionChange = std::function<void(WorkspaceLayoutState&, PlaybackSession&, const QVariant&)>;
using ProjectValue = std::function<QVariant(const CueProject&)>;
Q_DECLARE_METATYPE(SessionChange)
Q_DECLARE_METATYPE(ProjectValue)

namespace {

// A player area on its own with the window's real sections: header, waveform and transport.
struct RealPlayerArea {
    explicit RealPlayerArea(ApplicationRig& rig)
        : area(rig.store)
        , header(new PlayerHeaderView(rig.services))
        , waveform(new WaveformSectionView(rig.services, model))
        , transport(new TransportPanel(rig.services, rig.window.keyboardControlFeedback()))
    {
        area.setHeader(header);
        area.setWaveformSection(waveform);
        area.setTransportPanel(transport);
    }

    // Where the header's times panel lies in the area.
    QPoint timesPanelTopLeft() const { return header->timesPanel()->mapTo(&area, QPoint()); }

    WaveformModel model;
    PlayerAreaView area;
    PlayerHeaderView* header;
    WaveformSectionView* waveform;
    TransportPanel* transport;
};

ContentView& contentOf(ApplicationRig& rig)
{
    return *rig.window.workspace()->contentView();
}

int undoSteps(ApplicationRig& rig)
{
    int steps = 0;
    while (steps < 50 && rig.store.canUndo() && rig.store.undoLastChange())
        ++steps;
    return steps;
}

// Writes a saved project's workspace values, then opens it again in the shown window.
bool reopenWith(ApplicationRig& rig, const std::function<void(CueProject&)>& change)
{
    CueProject project = rig.store.project();
    change(project);
    rig.store.correctProject([&](CueProject& replaced) { replaced = project; });
    const QString package = *rig.store.projectPackageURL();
    if (!rig.store.save() || !rig.store.closeProject())
        return false;
    return bool(rig.store.openProject(package));
}

} // namespace

class ContentViewTest : public QObject {
    Q_OBJECT

private slots:
    void theWorkspaceShowsItsColumns()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        rig.window.show();
        rig.window.resize(1180, 720);
        ContentView& content = contentOf(rig);
        QTRY_COMPARE(content.width(), 1180);
        // 1180 with the inspector's 330: the sidebar at 156, the list at 180, the player area at 500.
        QCOMPARE(content.playlistSidebar()->geometry().width(), 156);
        QCOMPARE(content.cueList()->geometry().width(), 180);
        QCOMPARE(content.playerArea()->width(), 500);
        QCOMPARE(content.inspectorColumn()->width(), WorkspaceColumnLayout::inspectorIdealWidth);
        QCOMPARE(content.cueList()->geometry().left(), content.playlistSidebar()->geometry().right() + 1 + 7);
        QVERIFY(!content.playerArea()->emptyState()->isVisible());

        rig.store.setSelectedCueID(std::nullopt);
        QVERIFY(content.playerArea()->emptyState()->isVisible());
        QCOMPARE(content.playerArea()->emptyState()->title(), QStringLiteral("音源を選択"));
    }

    // Each toolbar toggle flips its column and its help text. The sidebar slides out and in with
    // an ease-in-out: stepped through its time, it starts where it is, moves slowly at first,
    // is half way at half time and ends in place; the player area keeps its least width and its
    // right edge all along. A toggle in mid-slide turns back from where the sidebar is.
    void toolbarToggles()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        rig.window.show();
        rig.window.resize(1180, 720);
        ContentView& content = contentOf(rig);
        QTRY_COMPARE(content.width(), 1180);
        QCOMPARE(content.sidebarToggle()->toolTip(), QStringLiteral("プレイリストを閉じる"));
        QCOMPARE(content.inspectorToggle()->toolTip(), QStringLiteral("音源情報を閉じる"));
        QCOMPARE(content.aboutButton()->accessibleName(), QStringLiteral("Quorvel Playerについて"));

        QVariantAnimation& slide = *content.sidebarSlide();
        QCOMPARE(slide.duration(), 250);
        int block = content.playlistSidebar()->width() + WidthResizeDivider::stripWidth;
        int playerRight = content.playerArea()->geometry().right();
        const auto listLeft = [&] { return content.cueList()->geometry().left(); };
        // The time is stepped by hand from the moment the slide starts.
        const auto at = [&](int milliseconds) {
            slide.setCurrentTime(milliseconds);
            QVERIFY(content.playerArea()->width() >= 500);
            QCOMPARE(content.playerArea()->geometry().right(), playerRight);
            if (listLeft() > 0)
                QCOMPARE(content.playlistSidebar()->geometry().right() + 1 + WidthResizeDivider::stripWidth, listLeft());
        };

        content.sidebarToggle()->click();
        QVERIFY(!content.layoutState().showPlaylistSidebar());
        QCOMPARE(content.sidebarToggle()->toolTip(), QStringLiteral("プレイリストを開く"));
        QCOMPARE(slide.state(), QAbstractAnimation::Running);
        slide.pause();
        QCOMPARE(listLeft(), block);
        QVERIFY(content.playlistSidebar()->isVisible());
        at(62);
        QVERIFY(listLeft() < block);
        QVERIFY(listLeft() > block - block / 5);
        at(125);
        QVERIFY(qAbs(listLeft() - block / 2.0) <= 1);
        at(188);
        QVERIFY(listLeft() > 0);
        QVERIFY(listLeft() < block / 5);
        at(250);
        QCOMPARE(listLeft(), 0);
        QVERIFY(!content.playlistSidebar()->isVisible());
        slide.stop();

        content.inspectorToggle()->click();
        QVERIFY(!content.inspectorColumn()->isVisible());
        QCOMPARE(content.inspectorToggle()->toolTip(), QStringLiteral("音源情報を開く"));
        block = content.playlistSidebar()->width() + WidthResizeDivider::stripWidth;
        playerRight = content.playerArea()->geometry().right();
        QCOMPARE(playerRight, content.width() - 1);

        content.sidebarToggle()->click();
        slide.pause();
        QCOMPARE(listLeft(), 0);
        at(125);
        const int halfWay = listLeft();
        QVERIFY(qAbs(halfWay - block / 2.0) <= 1);
        QVERIFY(content.playlistSidebar()->isVisible());
        // Back out from half way: the sidebar does not jump.
        content.sidebarToggle()->click();
        slide.pause();
        QCOMPARE(listLeft(), halfWay);
        at(250);
        QCOMPARE(listLeft(), 0);
        slide.stop();
        content.sidebarToggle()->click();
        slide.pause();
        at(250);
        QCOMPARE(listLeft(), block);
        QVERIFY(content.playlistSidebar()->isVisible());
        slide.stop();

        // A layout that arrives with a project (here undo) shows at once.
        QVERIFY(rig.store.undoLastChange());
        QVERIFY(!content.layoutState().showPlaylistSidebar());
        QCOMPARE(slide.state(), QAbstractAnimation::Stopped);
        QCOMPARE(listLeft(), 0);
    }

    // The inspector is 330 wide until its edge is dragged, between 310 and 360; that width is
    // the window's own, not the project's.
    void inspectorEdgeDrag()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        rig.window.show();
        rig.window.resize(1600, 800);
        ContentView& content = contentOf(rig);
        QTRY_COMPARE(content.width(), 1600);
        QVERIFY(reopenWith(rig, [](CueProject&) {}));
        QCOMPARE(content.inspectorColumn()->width(), 330);
        const int playerWidth = content.playerArea()->width();
        WidthResizeDivider* divider = content.inspectorDivider();
        QVERIFY(divider->isVisible());
        // Its line is the inspector's first pixel.
        QCOMPARE(divider->geometry().center().x(), content.inspectorColumn()->geometry().left());

        const QPoint pressed = divider->mapToGlobal(QPoint(3, 50));
        auto at = [&](int dx) { return divider->mapFromGlobal(pressed + QPoint(dx, 0)); };
        QTest::mousePress(divider, Qt::LeftButton, {}, at(0));
        QTest::mouseMove(divider, at(-10));
        QTest::mouseMove(divider, at(-20));
        QCOMPARE(content.inspectorColumn()->width(), 350);
        QCOMPARE(content.playerArea()->width(), playerWidth - 20);
        QCOMPARE(content.inspectorColumn()->geometry().right(), content.width() - 1);
        QTest::mouseMove(divider, at(-200));
        QCOMPARE(content.inspectorColumn()->width(), 360);
        QTest::mouseMove(divider, at(200));
        QCOMPARE(content.inspectorColumn()->width(), 310);
        QTest::mouseRelease(divider, Qt::LeftButton, {}, at(200));
        QCOMPARE(content.inspectorColumn()->width(), 310);
        QVERIFY(!rig.store.hasUnsavedChanges());
        QVERIFY(!rig.store.canUndo());

        // Hidden and shown again, it comes back at the width it was given.
        content.toggleInspector();
        QVERIFY(!divider->isVisible());
        QCOMPARE(content.playerArea()->geometry().right(), content.width() - 1);
        content.toggleInspector();
        QCOMPARE(content.inspectorColumn()->width(), 310);
    }

    void layoutChangesArePersisted_data()
    {
        QTest::addColumn<SessionChange>("change");
        QTest::addColumn<ProjectValue>("stored");
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("second");
        QTest::addColumn<int>("steps");  // for the two changes in quick succession
        const auto session = [](void (WorkspaceLayoutState::*setBool)(bool)) {
            return SessionChange([setBool](WorkspaceLayoutState& s, PlaybackSession&, const QVariant& v) {
                (s.*setBool)(v.toBool());
            });
        };
        const auto width = [](void (WorkspaceLayoutState::*setWidth)(double)) {
            return SessionChange([setWidth](WorkspaceLayoutState& s, PlaybackSession&, const QVariant& v) {
                (s.*setWidth)(v.toDouble());
            });
        };
        const auto fadeLock = [](FadeKind kind) {
            return SessionChange([kind](WorkspaceLayoutState&, PlaybackSession& playback, const QVariant& v) {
                playback.fadeDuration(kind).setLocked(v.toBool());
            });
        };
        QTest::newRow("inspector") << session(&WorkspaceLayoutState::setShowInspector)
                                   << ProjectValue([](const CueProject& p) { return QVariant(p.workspaceState.showInspector); })
                                   << QVariant(false) << QVariant(true) << 1;
        QTest::newRow("sidebar") << session(&WorkspaceLayoutState::setShowPlaylistSidebar)
                                 << ProjectValue([](const CueProject& p) { return QVariant(p.workspaceState.showPlaylistSidebar); })
                                 << QVariant(false) << QVariant(true) << 1;
        QTest::newRow("sidebar width") << width(&WorkspaceLayoutState::setPlaylistSidebarWidth)
                                       << ProjectValue([](const CueProject& p) { return QVariant(p.workspaceState.playlistSidebarWidth); })
                                       << QVariant(200.0) << QVariant(210.0) << 1;
        QTest::newRow("list width") << width(&WorkspaceLayoutState::setAudioListWidth)
                                    << ProjectValue([](const CueProject& p) { return QVariant(p.workspaceState.audioListWidth); })
                                    << QVariant(300.0) << QVariant(320.0) << 1;
        QTest::newRow("fade-in lock") << fadeLock(FadeKind::fadeIn)
                                      << ProjectValue([](const CueProject& p) { return QVariant(p.workspaceState.fadeInLocked); })
                                      << QVariant(true) << QVariant(false) << 2;
        QTest::newRow("crossfade lock") << fadeLock(FadeKind::crossfade)
                                        << ProjectValue([](const CueProject& p) { return QVariant(p.workspaceState.crossfadeLocked); })
                                        << QVariant(true) << QVariant(false) << 2;
        QTest::newRow("fade-out lock") << fadeLock(FadeKind::fadeOut)
                                       << ProjectValue([](const CueProject& p) { return QVariant(p.workspaceState.fadeOutLocked); })
                                       << QVariant(true) << QVariant(false) << 2;
        QTest::newRow("repeat lock")
            << SessionChange([](WorkspaceLayoutState&, PlaybackSession& playback, const QVariant& v) {
                   playback.repeatMode().setLocked(v.toBool());
               })
                                     << ProjectValue([](const CueProject& p) { return QVariant(p.workspaceState.repeatLocked); })
                                     << QVariant(true) << QVariant(false) << 2;
        QTest::newRow("repeat mode")
            << SessionChange([](WorkspaceLayoutState&, PlaybackSession& playback, const QVariant& v) {
                   playback.repeatMode().set(*repeatModeFromRawValue(v.toString()));
               })
            << ProjectValue([](const CueProject& p) { return QVariant(p.repeatMode); }) << QVariant(QStringLiteral("one"))
            << QVariant(QStringLiteral("all")) << 2;
    }
    // Each field writes its project field; the layout's keys make quick successive changes one
    // undo step, while locks and the repeat mode make a step each. Undo copies the old value back
    // in without recording anything.
    void layoutChangesArePersisted()
    {
        QFETCH(SessionChange, change);
        QFETCH(ProjectValue, stored);
        QFETCH(QVariant, first);
        QFETCH(QVariant, second);
        QFETCH(int, steps);
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        rig.window.show();
        QVERIFY(reopenWith(rig, [](CueProject&) {}));
        WorkspaceLayoutState& session = contentOf(rig).layoutState();
        QVERIFY(!rig.store.canUndo());
        const QVariant original = stored(rig.store.project());

        change(session, rig.session, first);
        QCOMPARE(stored(rig.store.project()), first);
        QVERIFY(rig.store.hasUnsavedChanges());
        change(session, rig.session, second);
        QCOMPARE(stored(rig.store.project()), second);

        rig.commands.undo();
        QCOMPARE(stored(rig.store.project()), steps == 1 ? original : first);
        // Nothing was recorded by copying the undone values in: the redo step is still there.
        QVERIFY(rig.store.canRedo());
        QCOMPARE(undoSteps(rig), steps - 1);
        QCOMPARE(stored(rig.store.project()), original);
    }

    // A project is read with its widths and fade times already brought into range; one that
    // reaches the window with widths out of range (set directly) is drawn inside the range, and
    // the corrected widths are written back as a change. Copying in equal values records nothing.
    void appliedWidthsAreBroughtIntoRange_data()
    {
        QTest::addColumn<double>("storedSidebar");
        QTest::addColumn<double>("storedList");
        QTest::addColumn<double>("sidebar");
        QTest::addColumn<double>("list");
        QTest::newRow("too wide") << 500.0 << 1000.0 << 260.0 << 480.0;
        QTest::newRow("too narrow") << 50.0 << 0.0 << 120.0 << 180.0;
        QTest::newRow("inside") << 200.0 << 300.0 << 200.0 << 300.0;
    }
    void appliedWidthsAreBroughtIntoRange()
    {
        QFETCH(double, storedSidebar);
        QFETCH(double, storedList);
        QFETCH(double, sidebar);
        QFETCH(double, list);
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        rig.window.show();
        const auto store = [&](CueProject& p) {
            p.workspaceState.playlistSidebarWidth = storedSidebar;
            p.workspaceState.audioListWidth = storedList;
        };
        QVERIFY(reopenWith(rig, store));
        WorkspaceLayoutState& session = contentOf(rig).layoutState();
        QCOMPARE(session.playlistSidebarWidth(), sidebar);
        QCOMPARE(session.audioListWidth(), list);
        QVERIFY(!rig.store.hasUnsavedChanges());

        QVERIFY(reopenWith(rig, [](CueProject& p) {
            p.workspaceState.playlistSidebarWidth = 160;
            p.workspaceState.audioListWidth = 260;
        }));
        CueProject project = rig.store.project();
        store(project);
        rig.store.correctProject([&](CueProject& replaced) { replaced = project; });
        session.applyProjectSessionState();
        QCOMPARE(session.playlistSidebarWidth(), sidebar);
        QCOMPARE(session.audioListWidth(), list);
        QCOMPARE(rig.store.project().workspaceState.playlistSidebarWidth, sidebar);
        QCOMPARE(rig.store.project().workspaceState.audioListWidth, list);
        const bool corrected = sidebar != storedSidebar;
        QCOMPARE(rig.store.canUndo(), corrected);
    }

    // Fade times out of 0...20 s are brought into it without an undo step; an unknown repeat
    // mode opens as off; the locks and columns come from the project.
    void fadesRepeatModeAndLocksComeFromTheProject()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        rig.window.show();
        rig.player.setRepeatMode(RepeatMode::all);
        QVERIFY(reopenWith(rig, [](CueProject& p) {
            p.repeatMode = QStringLiteral("sometimes");
            p.workspaceState.fadeOutLocked = true;
            p.workspaceState.showInspector = false;
        }));
        QVERIFY(rig.window.isShowingWorkspace());
        QCOMPARE(rig.player.repeatMode(), RepeatMode::off);
        WorkspaceLayoutState& session = contentOf(rig).layoutState();
        QVERIFY(rig.session.fadeDuration(FadeKind::fadeOut).isLocked());
        QVERIFY(!session.showInspector());
        QVERIFY(!contentOf(rig).inspectorColumn()->isVisible());

        QVERIFY(rig.store.save());
        const bool couldUndo = rig.store.canUndo();
        CueProject project = rig.store.project();
        project.fadeInDuration = -1;
        project.crossfadeDuration = 45;
        project.fadeOutDuration = 3;
        rig.store.correctProject([&](CueProject& replaced) { replaced = project; });
        QVERIFY(rig.store.save());
        rig.session.normalizeFadeDurations();
        QCOMPARE(rig.store.project().fadeInDuration, 0.0);
        QCOMPARE(rig.store.project().crossfadeDuration, 20.0);
        QCOMPARE(rig.store.project().fadeOutDuration, 3.0);
        QVERIFY(rig.store.hasUnsavedChanges());
        QCOMPARE(rig.store.canUndo(), couldUndo);
        QVERIFY(rig.store.save());
        rig.session.normalizeFadeDurations();
        QVERIFY(!rig.store.hasUnsavedChanges());
    }

    // Dragging the cue list's divider in the window changes the stored width as one undo step and
    // stops at the divider's bound.
    void dividerDragIsOneUndoStep()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        rig.window.show();
        rig.window.resize(1600, 800);
        ContentView& content = contentOf(rig);
        QTRY_COMPARE(content.width(), 1600);
        QVERIFY(reopenWith(rig, [](CueProject&) {}));
        WidthResizeDivider* divider = content.cueListDivider();
        QCOMPARE(divider->drag().maximum(), content.columnLayout().cueListMaximum);
        const double start = content.layoutState().audioListWidth();
        // The pointer moves on the screen while the divider follows it.
        const QPoint pressed = divider->mapToGlobal(QPoint(3, 50));
        auto at = [&](int dx) { return divider->mapFromGlobal(pressed + QPoint(dx, 0)); };
        QTest::mousePress(divider, Qt::LeftButton, {}, at(0));
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(divider, at(step * 10));
        QCOMPARE(content.layoutState().audioListWidth(), start + 50);
        QTest::mouseMove(divider, at(1000));
        QCOMPARE(content.layoutState().audioListWidth(), content.columnLayout().cueListMaximum);
        QTest::mouseRelease(divider, Qt::LeftButton, {}, at(1000));
        QCOMPARE(content.cueList()->width(), int(content.columnLayout().cueListMaximum));
        QCOMPARE(undoSteps(rig), 1);
        QCOMPARE(content.layoutState().audioListWidth(), start);
    }

    // The meters follow the inspector: off at once when it hides, on again 0.35 s after it shows
    // if it is still shown then.
    void metersFollowTheInspector()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        rig.window.show();
        ContentView& content = contentOf(rig);
        QVERIFY(rig.player.meterUpdatesEnabled());

        content.toggleInspector();
        QVERIFY(!rig.player.meterUpdatesEnabled());
        content.toggleInspector();
        rig.windowScheduler.advance(0.34);
        QVERIFY(!rig.player.meterUpdatesEnabled());
        rig.windowScheduler.advance(0.02);
        QVERIFY(rig.player.meterUpdatesEnabled());

        content.toggleInspector();
        content.toggleInspector();
        content.toggleInspector();
        rig.windowScheduler.advance(1);
        QVERIFY(!rig.player.meterUpdatesEnabled());
    }

    void deletingTheSelectedCue_data()
    {
        QTest::addColumn<QString>("player");  // what the player does with cue 1 (selected)
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("help");
        QTest::addColumn<int>("cuesLeft");
        QTest::addColumn<bool>("stillLoaded");
        const QString remove = QStringLiteral("選択中の音源を削除");
        QTest::newRow("nothing loaded") << "none" << true << remove << 1 << false;
        QTest::newRow("playing") << "playing" << false << QStringLiteral("再生中の音源は停止してから削除してください") << 2 << true;
        QTest::newRow("paused") << "paused" << true << remove << 1 << false;
        QTest::newRow("stopped at its start") << "stopped" << true << remove << 1 << false;
        QTest::newRow("another cue playing") << "other" << true << remove << 1 << true;
    }
    void deletingTheSelectedCue()
    {
        QFETCH(QString, player);
        QFETCH(bool, enabled);
        QFETCH(QString, help);
        QFETCH(int, cuesLeft);
        QFETCH(bool, stillLoaded);
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 2));
        rig.window.show();
        const QUuid first = rig.store.project().cues.at(0).id;
        if (player == QStringLiteral("other")) {
            rig.store.setSelectedCueID(rig.store.project().cues.at(1).id);
            rig.playSelectedCue();
            rig.store.setSelectedCueID(first);
        } else if (player != QStringLiteral("none")) {
            rig.playSelectedCue();
            if (player == QStringLiteral("paused"))
                rig.player.pause();
            else if (player == QStringLiteral("stopped"))
                rig.player.rewind(PlaybackStatus::stopped);
        }
        QToolButton* button = contentOf(rig).cueList()->deleteButton();
        QCOMPARE(button->isEnabled(), enabled);
        QCOMPARE(button->toolTip(), help);

        // The window's own operation, whatever the button allows.
        contentOf(rig).deleteSelectedCue();
        QCOMPARE(rig.store.project().cues.size(), cuesLeft);
        QCOMPARE(rig.player.currentCueID().has_value(), stillLoaded);
        if (cuesLeft == 1)
            QVERIFY(rig.store.cue(first) == std::nullopt);
    }

    void nothingSelectedDisablesDelete()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        rig.store.setSelectedCueID(std::nullopt);
        QVERIFY(!contentOf(rig).cueList()->deleteButton()->isEnabled());
        contentOf(rig).deleteSelectedCue();
        QCOMPARE(rig.store.project().cues.size(), 1);
    }

    // The add button shows the import panel and imports what it returns; a cancelled panel adds
    // nothing.
    void addButtonImports()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 0));
        const QString a = rig.writeTone(QStringLiteral("a.wav"));
        const QString b = rig.writeTone(QStringLiteral("b.wav"));
        rig.prompts.script = {QStringLiteral("import ") + a + QLatin1Char('|') + b, QStringLiteral("import")};
        contentOf(rig).cueList()->addButton()->click();
        QCOMPARE(rig.store.project().cues.size(), 2);
        QCOMPARE(rig.store.selectedCue()->name, QStringLiteral("b"));
        contentOf(rig).cueList()->addButton()->click();
        QCOMPARE(rig.store.project().cues.size(), 2);
        QVERIFY(rig.prompts.mismatches.isEmpty());
    }

    // With the real sections at the design height: the header on the top padding, at least
    // 4 points of space, the waveform, and the transport ending on the bottom padding, each at its
    // own height and none over another, at every width (the times panel grows with the width).
    void playerAreaSectionsKeepTheirPlaces_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("the least width") << 500;
        QTest::newRow("compact times") << 700;
        QTest::newRow("times at full size") << 1200;
        QTest::newRow("wide") << 2400;
    }
    void playerAreaSectionsKeepTheirPlaces()
    {
        QFETCH(int, width);
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        RealPlayerArea player(rig);
        player.area.resize(width, 900);
        player.area.show();
        QCOMPARE(player.area.scale().factor(), 1.0);

        const QRect header = player.header->geometry();
        const QRect waveform = player.waveform->geometry();
        const QRect transport = player.transport->geometry();
        QCOMPARE(header, QRect(14, 14, width - 28, int(player.header->designHeight())));
        QCOMPARE(waveform.height(), int(WaveformSectionView::sectionDesignHeight));
        QCOMPARE(transport.height(), int(player.transport->designHeight()));
        QCOMPARE(waveform.left(), 14);
        QCOMPARE(transport.left(), 14);
        QVERIFY(waveform.top() - (header.bottom() + 1) >= 4);
        QCOMPARE(transport.top(), waveform.bottom() + 1);
        QCOMPARE(transport.bottom() + 1, 900 - 14);

        const QRect times(player.timesPanelTopLeft(), player.header->timesPanel()->size());
        QVERIFY(times.height() > 0);
        QVERIFY(times.bottom() <= header.bottom());
        QVERIFY(!times.intersects(waveform));
    }

    // Laid out for 900 high: at 450 the area is drawn at half size over its full width, and a
    // transport button is hit where it is drawn.
    void playerAreaScalesDown()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        RealPlayerArea player(rig);
        PlayerAreaView& area = player.area;
        area.resize(600, 450);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));

        QCOMPARE(area.scale().factor(), 0.5);
        QCOMPARE(player.header->geometry(), QRect(7, 7, 586, int(player.header->designHeight() / 2)));
        QCOMPARE(player.header->scale().factor(), 0.5);
        QCOMPARE(player.transport->scale().factor(), 0.5);
        QCOMPARE(player.transport->geometry().bottom() + 1, 450 - 7);
        QVERIFY(player.waveform->geometry().top() - (player.header->geometry().bottom() + 1) >= 2);

        ImmediateOutlinedControlButton& play = player.transport->button(KeyboardControlFeedback::play);
        QCOMPARE(play.height(), 60);
        const QPoint drawnAt = play.mapTo(&area, play.rect().center());
        QWidget* hit = area.childAt(drawnAt);
        QVERIFY(hit == &play || play.isAncestorOf(hit));
        QTest::mouseClick(&play, Qt::LeftButton, {}, play.mapFrom(&area, drawnAt));
        rig.playbackScheduler.advance(0.2);
        QVERIFY(rig.player.isPlaying());
        rig.player.reset();

        rig.store.setSelectedCueID(std::nullopt);
        QVERIFY(!player.header->isVisible());
        QVERIFY(area.emptyState()->isVisible());
        QCOMPARE(area.emptyState()->geometry(), QRect(7, 7, 586, 436));
    }
};

QTEST_MAIN(ContentViewTest)
#include "tst_content_view.moc"
