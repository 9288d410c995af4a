// The project window: which screen it shows, its title and unsaved mark, how it places itself,
// and its one error alert.
#include "ApplicationRig.h"
#include "ProjectStartView.h"
#include "WindowErrorAlert.h"
#include "WorkspaceContainer.h"

#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::ui;

class ProjectWindowTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheStartScreenUntilAProjectOpens()
    {
        ApplicationRig rig;
        rig.window.show();
        QVERIFY(!rig.window.isShowingWorkspace());
        QCOMPARE(rig.window.minimumSize(), QSize(560, 360));
        QCOMPARE(rig.window.startView()->createButton()->text(), QStringLiteral("新規プロジェクト"));
        QCOMPARE(rig.window.startView()->openButton()->text(), QStringLiteral("プロジェクトを開く"));

        // The start screen's buttons run the same flows as the menu.
        rig.prompts.script = {QStringLiteral("save ") + rig.path(QStringLiteral("Show.qvp"))};
        rig.window.startView()->createButton()->click();
        QVERIFY(rig.store.isProjectOpen());
        QVERIFY(rig.window.isShowingWorkspace());
        QCOMPARE(rig.window.minimumSize(), QSize(WorkspaceContainer::minimumWidth, WorkspaceContainer::minimumHeight));
    }

    // The application starts its background work (the decoding module's load) on firstPainted:
    // it must come once, only after the window has painted, and never for a window not shown.
    void firstPaintedComesOnceAfterThePaint()
    {
        ApplicationRig rig;
        QSignalSpy painted(&rig.window, &ProjectWindow::firstPainted);
        QCoreApplication::processEvents();
        QCOMPARE(painted.count(), 0);

        rig.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
        QTRY_COMPARE(painted.count(), 1);

        rig.window.hide();
        rig.window.show();
        rig.window.repaint();
        QTest::qWait(50);
        QCOMPARE(painted.count(), 1);
    }

    void titleCarriesTheUnsavedMark()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        QCOMPARE(rig.window.windowTitle(), rig.store.projectWindowTitle() + QStringLiteral("[*]"));
        QVERIFY(!rig.window.isWindowModified());
        rig.renameFirstCue(QStringLiteral("Edited"));
        QVERIFY(rig.window.isWindowModified());
        QVERIFY(rig.store.save());
        QVERIFY(!rig.window.isWindowModified());
    }

    // The workspace fills the screen the first time only; the start screen is centred once per
    // fresh window.
    void placesItselfOnceEach()
    {
        ApplicationRig rig;
        rig.window.show();
        const QRect available = rig.window.screen()->availableGeometry();
        QCOMPARE(rig.window.frameGeometry().center(), available.center());

        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        // Filled to the screen (the offscreen screen is narrower than the workspace's minimum).
        QCOMPARE(rig.window.frameGeometry().topLeft(), available.topLeft());
        QCOMPARE(rig.window.frameGeometry().height(), available.height());
        QCOMPARE(rig.window.frameGeometry().width(), std::max(available.width(), rig.window.minimumWidth() + rig.window.frameGeometry().width() - rig.window.width()));

        rig.window.setGeometry(40, 40, 1200, 740);
        rig.renameFirstCue(QStringLiteral("Renamed"));
        QVERIFY(rig.store.save());
        QCOMPARE(rig.window.geometry(), QRect(40, 40, 1200, 740));

        rig.commands.closeProject();
        QVERIFY(!rig.window.isShowingWorkspace());
        QCOMPARE(rig.window.size(), QSize(560, 360));
        QCOMPARE(rig.window.frameGeometry().center(), available.center());
    }

    void alertContent_data()
    {
        QTest::addColumn<QStringList>("pairs");  // store title, store message, player title, player message; "-" = none
        QTest::addColumn<QString>("shown");      // "title: message", or empty for no alert
        QTest::newRow("nothing set") << QStringList{"-", "-", "-", "-"} << "";
        QTest::newRow("only a store title") << QStringList{"T", "-", "-", "-"} << "";
        QTest::newRow("store message without title") << QStringList{"-", "M", "-", "-"} << "エラー: M";
        QTest::newRow("store pair") << QStringList{"T", "M", "-", "-"} << "T: M";
        QTest::newRow("player pair") << QStringList{"-", "-", "PT", "PM"} << "PT: PM";
        QTest::newRow("store first") << QStringList{"T", "M", "PT", "PM"} << "T: M";
        QTest::newRow("store title, player message") << QStringList{"T", "-", "PT", "PM"} << "T: PM";
        QTest::newRow("player title without message") << QStringList{"-", "M", "PT", "-"} << "PT: M";
        QTest::newRow("player message without any title") << QStringList{"-", "-", "-", "PM"} << "エラー: PM";
    }

    void alertContent()
    {
        QFETCH(QStringList, pairs);
        QFETCH(QString, shown);
        const auto value = [&](int i) {
            return pairs.at(i) == QStringLiteral("-") ? std::nullopt : std::optional<QString>(pairs.at(i));
        };
        const std::optional<WindowErrorAlert::Content> content =
            WindowErrorAlert::content(value(0), value(1), value(2), value(3));
        QCOMPARE(content ? content->title + QStringLiteral(": ") + content->message : QString(), shown);
    }

    // The start screen shows the store's errors and clears them once dismissed.
    void startScreenShowsTheStoresError()
    {
        ApplicationRig rig;
        rig.window.show();
        rig.prompts.script = {QStringLiteral("open ") + rig.path(QStringLiteral("Missing.qvp"))};
        rig.window.startView()->openButton()->click();
        QTRY_COMPARE(rig.prompts.messages,
                     QStringList{QStringLiteral("プロジェクトを開けません: ファイルが壊れているか、必要な音源がありません。")});
        QCOMPARE(rig.store.lastError(), std::nullopt);
        QCOMPARE(rig.store.lastErrorTitle(), std::nullopt);
    }

    // In the workspace a playback failure is shown too.
    void workspaceShowsThePlayersError()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        rig.window.show();
        QVERIFY(QFile::remove(rig.path(QStringLiteral("Show.qvp/Audio/tone1.wav"))));
        rig.player.togglePlayback(rig.store.selectedCue());
        QVERIFY(rig.player.errorMessage());
        QTRY_COMPARE(rig.prompts.messages.size(), 1);
        QVERIFY(!rig.player.errorMessage());
        QVERIFY(!rig.player.errorTitle());
    }

    // Errors raised together, or while the operator reads an alert, are each shown in turn.
    void errorsAreShownOneAfterAnother_data()
    {
        QTest::addColumn<bool>("storeFirst");     // a store error is set before the player fails
        QTest::addColumn<QString>("whileOpen");    // what happens while the first alert is open
        QTest::addColumn<QStringList>("shown");
        const QString store = QStringLiteral("保存できません: S1");
        const QString store2 = QStringLiteral("保存できません: S2");
        const QString player = QStringLiteral("再生できません: 音源ファイルと出力先を確認してください。");
        QTest::newRow("store and player at once") << true << QString() << QStringList{store, player};
        QTest::newRow("player fails while the store's alert is open")
            << true << QStringLiteral("play") << QStringList{store, player};
        QTest::newRow("store fails while the player's alert is open")
            << false << QStringLiteral("store") << QStringList{player, store2};
        QTest::newRow("a second store error while the first is open")
            << true << QStringLiteral("store") << QStringList{store, store2};
    }

    void errorsAreShownOneAfterAnother()
    {
        QFETCH(bool, storeFirst);
        QFETCH(QString, whileOpen);
        QFETCH(QStringList, shown);
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        rig.window.show();
        QTRY_VERIFY(rig.prompts.messages.isEmpty());
        QVERIFY(QFile::remove(rig.path(QStringLiteral("Show.qvp/Audio/tone1.wav"))));
        const auto failToPlay = [&rig] { rig.player.togglePlayback(rig.store.selectedCue()); };
        const auto failToSave = [&rig] { rig.store.setLastError(QStringLiteral("保存できません"), QStringLiteral("S2")); };
        if (whileOpen == QStringLiteral("play"))
            rig.prompts.whileShowingMessage = failToPlay;
        else if (whileOpen == QStringLiteral("store"))
            rig.prompts.whileShowingMessage = failToSave;
        if (storeFirst)
            rig.store.setLastError(QStringLiteral("保存できません"), QStringLiteral("S1"));
        if (!storeFirst || whileOpen.isEmpty())
            failToPlay();
        QTRY_COMPARE(rig.prompts.messages, shown);
        QCOMPARE(rig.store.lastError(), std::nullopt);
        QCOMPARE(rig.player.errorMessage(), std::nullopt);
    }
};

QTEST_MAIN(ProjectWindowTest)
#include "tst_project_window.moc"
