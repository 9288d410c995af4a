// The cue list: its rows follow the store without ever being reset, so selection and scrolling
// survive edits, undo and moves; drag and drop; the context menu.
#include "ApplicationRig.h"
#include "ContentView.h"
#include "CueListColumnView.h"
#include "CueListModel.h"
#include "CueListView.h"
#include "CueRowLayout.h"
#include "DropEvents.h"
#include "EmptyStateView.h"
#include "PlaybackCommandCore.h"
#include "SystemFont.h"
#include "TextElision.h"
#include "Uuid.h"
#include "WorkspaceContainer.h"

#include <QAbstractItemModelTester>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::ui;

namespace {

// Cues named by one letter each, with ids that follow from the letter; "a" is A edited.
QList<Cue> cuesOf(const QString& letters)
{
    QList<Cue> cues;
    for (QChar letter : letters) {
        const QChar upper = letter.toUpper();
        Cue cue;
        cue.id = QUuid::createUuidV5(QUuid(), QString(upper));
        cue.name = letter.isLower() ? QString(upper) + QStringLiteral(" edited") : QString(upper);
        cues.append(cue);
    }
    return cues;
}

QString lettersOf(const CueListModel& model)
{
    QString letters;
    for (int row = 0; row < model.rowCount(); ++row)
        letters += model.index(row).data().toString().left(1);
    return letters;
}

ContentView& contentOf(ApplicationRig& rig)
{
    return *rig.window.workspace()->contentView();
}

QString namesOf(const CueProjectStore& store)
{
    QStringList names;
    for (const Cue& cue : store.project().cues)
        names.append(cue.name);
    return names.join(QLatin1Char(' '));
}

} // namespace

class CueListTest : public QObject {
    Q_OBJECT

private slots:
    void rowsFollowTheCues_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("rowMoves");  // single-row moves announced, -1 for one layout change
        QTest::newRow("an edit") << "ABCDE" << "AbCDE" << 0;
        QTest::newRow("a removal") << "ABCDE" << "ABDE" << 0;
        QTest::newRow("an insertion") << "ABCDE" << "ABXCDE" << 0;
        QTest::newRow("an append") << "ABC" << "ABCXY" << 0;
        QTest::newRow("first to last") << "ABCDEFGH" << "BCDEFGHA" << 1;
        QTest::newRow("last to first") << "ABCDEFGH" << "HABCDEFG" << 1;
        QTest::newRow("two moved together") << "ABCDE" << "BDACE" << 2;
        QTest::newRow("reversed") << "ABCDE" << "EDCBA" << 4;
        QTest::newRow("moved, edited, removed and inserted at once") << "ABCDEF" << "FbXCE" << 1;
        QTest::newRow("another playlist") << "ABC" << "XYZW" << 0;
        QTest::newRow("emptied") << "ABC" << "" << 0;
        QTest::newRow("a repeated id") << "ABCA" << "AABC" << 1;
        QTest::newRow("many moves become one layout change")
            << "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789" << "9876543210ZYXWVUTSRQPONMLKJIHGFEDCBA" << -1;
    }
    // Every change becomes row removals, moves, insertions and data changes (checked by Qt's model
    // tester), never a reset; a row that survives keeps its persistent index.
    void rowsFollowTheCues()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, rowMoves);
        CueListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.synchronize(cuesOf(before));
        QList<QPersistentModelIndex> kept;
        for (int row = 0; row < model.rowCount(); ++row)
            kept.append(QPersistentModelIndex(model.index(row)));

        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        const QList<Cue> target = cuesOf(after);
        model.synchronize(target);

        QCOMPARE(model.cues(), target);
        QCOMPARE(lettersOf(model), after.toUpper());
        QCOMPARE(resets.count(), 0);
        QCOMPARE(moves.count(), std::max(rowMoves, 0));
        QCOMPARE(layouts.count(), rowMoves < 0 ? 1 : 0);
        QCOMPARE(changes.count(), int(std::count_if(after.cbegin(), after.cend(), [](QChar c) { return c.isLower(); })));
        for (int i = 0; i < kept.size(); ++i) {
            const QChar letter = before.at(i);
            if (!kept.at(i).isValid()) {
                QVERIFY2(!after.toUpper().contains(letter) || before.count(letter) > 1, qPrintable(QString(letter)));
                continue;
            }
            QCOMPARE(kept.at(i).data().toString().left(1), QString(letter));
        }
    }

    // Playback marks one row: only that row (and the one it leaves) is announced.
    void playingMarksOnlyItsRow()
    {
        CueListModel model;
        model.synchronize(cuesOf(QStringLiteral("ABCDE")));
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.setPlayingCueID(model.cueAt(3).id);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).toModelIndex().row(), 3);
        QVERIFY(model.isPlaying(3));
        model.setPlayingCueID(model.cueAt(3).id);
        QCOMPARE(changes.count(), 1);
        model.setPlayingCueID(model.cueAt(1).id);
        QCOMPARE(changes.count(), 3);
        QVERIFY(!model.isPlaying(3));
        QVERIFY(model.isPlaying(1));
        // A change of the cues that shares the list's data is no change.
        const QList<Cue> same = model.cues();
        model.synchronize(same);
        QCOMPARE(changes.count(), 3);
    }

    // The selection, the scroll position and the keyboard focus stay through an edit, an undo, a
    // move of other rows and a move of the selected row itself; selection goes both ways without
    // looping.
    void selectionAndScrollSurviveChanges()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 24));
        rig.window.show();
        rig.window.resize(1180, 720);
        QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
        CueListView* list = contentOf(rig).cueList()->list();
        CueListModel& model = contentOf(rig).cueList()->model();
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        // The view's selection reaches the store, and the store's the view.
        list->selectionModel()->setCurrentIndex(model.index(17), QItemSelectionModel::ClearAndSelect);
        const QUuid selected = rig.store.project().cues.at(17).id;
        QCOMPARE(rig.store.selectedCueID(), std::optional<QUuid>(selected));
        rig.store.setSelectedCueID(rig.store.project().cues.at(20).id);
        QCOMPARE(list->selectionModel()->selectedRows().value(0).row(), 20);
        rig.store.setSelectedCueID(selected);
        QCOMPARE(list->selectionModel()->selectedRows().value(0).row(), 17);

        rig.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
        list->setFocus();
        QVERIFY(list->hasFocus());
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
        const int scroll = list->verticalScrollBar()->value();
        QVERIFY(scroll > 0);
        auto unchanged = [&](int row) {
            QCOMPARE(rig.store.selectedCueID(), std::optional<QUuid>(selected));
            QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
            QCOMPARE(list->selectionModel()->selectedRows().constFirst().row(), row);
            QCOMPARE(list->verticalScrollBar()->value(), scroll);
            QCOMPARE(resets.count(), 0);
        };

        rig.renameFirstCue(QStringLiteral("Renamed"));
        QCOMPARE(model.cueAt(0).name, QStringLiteral("Renamed"));
        unchanged(17);
        rig.commands.undo();
        QCOMPARE(model.cueAt(0).name, QStringLiteral("tone1"));
        unchanged(17);
        rig.store.moveCue(rig.store.project().cues.at(0).id, rig.store.project().cues.at(4).id, true);
        QCOMPARE(model.cueAt(4).name, QStringLiteral("tone1"));
        unchanged(17);
        rig.store.moveCue(selected, rig.store.project().cues.at(22).id, true);
        QCOMPARE(model.rowOf(selected), 22);
        unchanged(22);
        rig.commands.undo();
        unchanged(17);
        QVERIFY(list->hasFocus());
    }

    // Removing the selected row makes the list move its current row while the rows change; that
    // is not the operator choosing a cue: the store's own next selection is what the list shows.
    void removingTheSelectedRowLeavesTheChoiceToTheStore()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 3));
        rig.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
        CueListView* list = contentOf(rig).cueList()->list();
        CueListModel& model = contentOf(rig).cueList()->model();
        rig.store.setSelectedCueID(rig.store.project().cues.at(1).id);
        const QUuid next = rig.store.project().cues.at(2).id;
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QSignalSpy storeSelections(&rig.store, &CueProjectStore::selectedCueIDChanged);
        rig.store.deleteSelectedCue();
        QCOMPARE(storeSelections.count(), 1);
        QCOMPARE(rig.store.selectedCueID(), std::optional<QUuid>(next));
        QCOMPARE(model.cues(), rig.store.project().cues);
        QCOMPARE(list->selectionModel()->selectedRows().value(0).row(), 1);
        rig.commands.undo();
        QCOMPARE(model.cues(), rig.store.project().cues);
        QCOMPARE(list->selectionModel()->selectedRows().value(0).row(), 1);
        QCOMPARE(model.cueAt(1).name, QStringLiteral("tone2"));
    }

    // The highlight is always the store's selection, also when the operator empties it: a
    // Ctrl+click on the chosen row leaves no cue selected, so the delete button has nothing to
    // delete; a Ctrl+click on another row chooses it, and only a highlighted row is ever deleted.
    void highlightIsAlwaysTheStoreSelection()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 3));
        rig.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
        CueListColumnView* column = contentOf(rig).cueList();
        CueListView* list = column->list();
        CueListModel& model = column->model();
        const auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualRect(model.index(row)).center());
        };
        const auto highlighted = [&]() -> std::optional<QUuid> {
            const QModelIndexList rows = list->selectionModel()->selectedRows();
            if (rows.isEmpty())
                return std::nullopt;
            return model.cueAt(rows.constFirst().row()).id;
        };
        const QList<Cue> cues = rig.store.project().cues;

        click(1, Qt::NoModifier);
        QCOMPARE(rig.store.selectedCueID(), std::optional<QUuid>(cues.at(1).id));
        QCOMPARE(highlighted(), rig.store.selectedCueID());

        click(1, Qt::ControlModifier);
        QCOMPARE(rig.store.selectedCueID(), std::nullopt);
        QCOMPARE(highlighted(), std::nullopt);
        QVERIFY(!column->deleteButton()->isEnabled());
        QTest::mouseClick(column->deleteButton(), Qt::LeftButton);
        QCOMPARE(namesOf(rig.store), QStringLiteral("tone1 tone2 tone3"));

        click(2, Qt::ControlModifier);
        QCOMPARE(rig.store.selectedCueID(), std::optional<QUuid>(cues.at(2).id));
        QCOMPARE(highlighted(), rig.store.selectedCueID());
        click(0, Qt::ControlModifier);
        QCOMPARE(rig.store.selectedCueID(), std::optional<QUuid>(cues.at(0).id));
        QCOMPARE(highlighted(), rig.store.selectedCueID());

        QVERIFY(column->deleteButton()->isEnabled());
        QTest::mouseClick(column->deleteButton(), Qt::LeftButton);
        QCOMPARE(namesOf(rig.store), QStringLiteral("tone2 tone3"));
        QCOMPARE(highlighted(), rig.store.selectedCueID());

        // The store's own changes reach the highlight in both directions too.
        rig.store.setSelectedCueID(std::nullopt);
        QCOMPARE(highlighted(), std::nullopt);
        rig.commands.undo();
        QCOMPARE(highlighted(), rig.store.selectedCueID());
    }

    // A dragged row carries its cue's id; a cue's id dropped on the upper half of a row goes before
    // it, on the lower half after it, below the last row to the end; other text is refused.
    void dropsOfCues_data()
    {
        QTest::addColumn<QString>("text");  // "#n": the id of cue n (from 1)
        QTest::addColumn<int>("row");       // -1: below the last row
        QTest::addColumn<int>("y");         // within the row
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("order");
        QTest::newRow("upper half: before") << "#1" << 2 << 10 << true << "tone2 tone1 tone3 tone4";
        QTest::newRow("lower half: after") << "#1" << 2 << 26 << true << "tone2 tone3 tone1 tone4";
        QTest::newRow("last point of the upper half") << "#4" << 1 << 25 << true << "tone1 tone4 tone2 tone3";
        QTest::newRow("below the last row: to the end") << "#1" << -1 << 0 << true << "tone2 tone3 tone4 tone1";
        QTest::newRow("onto itself") << "#2" << 1 << 40 << true << "tone1 tone2 tone3 tone4";
        QTest::newRow("not a cue id") << "hello" << 2 << 10 << false << "tone1 tone2 tone3 tone4";
        QTest::newRow("an id with braces") << "{#1}" << 2 << 10 << false << "tone1 tone2 tone3 tone4";
    }
    void dropsOfCues()
    {
        QFETCH(QString, text);
        QFETCH(int, row);
        QFETCH(int, y);
        QFETCH(bool, accepted);
        QFETCH(QString, order);
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 4));
        rig.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
        CueListView* list = contentOf(rig).cueList()->list();
        CueListModel& model = contentOf(rig).cueList()->model();
        for (int n = 1; n <= 4; ++n)
            text.replace(QStringLiteral("#%1").arg(n), uuidText(rig.store.project().cues.at(n - 1).id));

        // What a row's drag carries.
        std::unique_ptr<QMimeData> dragged(model.mimeData({model.index(2)}));
        QCOMPARE(dragged->text(), uuidText(rig.store.project().cues.at(2).id));

        auto* data = new QMimeData;
        data->setText(text);
        const QRect rect = row >= 0 ? list->visualRect(model.index(row))
                                    : list->visualRect(model.index(model.rowCount() - 1)).translated(0, 60);
        QCOMPARE(quorvel::test::dropOn(list->viewport(), QPoint(40, rect.top() + y), data), accepted);
        QCOMPARE(namesOf(rig.store), order);
        delete data;
    }

    // Files dropped from outside are imported like the import panel's; a drop that carries no local
    // file is refused. The empty list shows its notice until then.
    void dropsOfFiles()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 0));
        rig.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
        CueListColumnView* column = contentOf(rig).cueList();
        QVERIFY(column->emptyState()->isVisible());
        QCOMPARE(column->emptyState()->title(), QStringLiteral("音源がありません"));
        QCOMPARE(column->emptyState()->description(), QStringLiteral("音源を追加してください"));
        QWidget* viewport = column->list()->viewport();

        QMimeData remote;
        remote.setUrls({QUrl(QStringLiteral("https://example.com/kick.wav"))});
        QVERIFY(!quorvel::test::dropOn(viewport, QPoint(40, 40), &remote));
        QCOMPARE(rig.store.project().cues.size(), 0);

        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(rig.writeTone(QStringLiteral("kick.wav"))),
                       QUrl(QStringLiteral("https://example.com/other.wav")),
                       QUrl::fromLocalFile(rig.writeTone(QStringLiteral("snare.wav")))});
        QVERIFY(quorvel::test::dropOn(viewport, QPoint(40, 40), &files));
        QCOMPARE(namesOf(rig.store), QStringLiteral("kick snare"));
        QCOMPARE(rig.store.selectedCue()->name, QStringLiteral("snare"));
        QVERIFY(!column->emptyState()->isVisible());
        QCOMPARE(column->list()->selectionModel()->selectedRows().value(0).row(), 1);

        // A file that is not audio is reported as the import panel's would be.
        QMimeData text;
        QFile note(rig.path(QStringLiteral("note.txt")));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.write("not audio");
        note.close();
        text.setUrls({QUrl::fromLocalFile(note.fileName())});
        QVERIFY(quorvel::test::dropOn(viewport, QPoint(40, 40), &text));
        QCOMPARE(rig.store.lastErrorTitle(), std::optional<QString>(QStringLiteral("音源を追加できません")));
        QCOMPARE(rig.store.project().cues.size(), 2);
    }

    // The row's menu: play it, copy it, paste (only with something copied).
    void contextMenu()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 3));
        CueListView* list = contentOf(rig).cueList()->list();
        const QUuid second = rig.store.project().cues.at(1).id;
        std::unique_ptr<QMenu> menu(list->createContextMenu(second));
        QStringList titles;
        for (QAction* action : menu->actions())
            titles.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(titles, (QStringList{"再生", "-", "コピー", "貼り付け"}));
        QAction* copy = menu->findChild<QAction*>(QStringLiteral("copy"));
        QCOMPARE(copy->shortcut(), QKeySequence(QKeySequence::Copy));
        QVERIFY(!menu->findChild<QAction*>(QStringLiteral("paste"))->isEnabled());

        copy->trigger();
        QCOMPARE(rig.store.selectedCueID(), std::optional<QUuid>(second));
        QCOMPARE(rig.store.copiedCue()->id, second);
        menu.reset(list->createContextMenu(second));
        QAction* paste = menu->findChild<QAction*>(QStringLiteral("paste"));
        QVERIFY(paste->isEnabled());
        paste->trigger();
        QCOMPARE(namesOf(rig.store), QStringLiteral("tone1 tone2 tone2 tone3"));
        QCOMPARE(rig.store.project().cues.at(2).id, *rig.store.selectedCueID());

        // "再生" is a command of the menu through the command core, as the keys' and buttons' are:
        // logged, flashed and guarded alike.
        QSignalSpy handled(&rig.commandCore, &PlaybackCommandCore::commandHandled);
        QSignalSpy flashed(&rig.commandCore, &PlaybackCommandCore::commandFeedback);
        rig.commandCore.goGuard().setMinimumInterval(1.0);
        const QUuid third = rig.store.project().cues.at(3).id;
        menu.reset(list->createContextMenu(third));
        menu->findChild<QAction*>(QStringLiteral("play"))->trigger();
        rig.playbackScheduler.advance(0.2);
        QCOMPARE(rig.store.selectedCueID(), std::optional<QUuid>(third));
        QCOMPARE(rig.player.currentCueID(), std::optional<QUuid>(third));
        QVERIFY(rig.player.isPlaying());
        QVERIFY(contentOf(rig).cueList()->model().isPlaying(3));
        QCOMPARE(handled.size(), 1);
        const auto command = handled.at(0).at(0).value<PlaybackCommand>();
        QCOMPARE(command.kind, PlaybackCommand::Kind::playCue);
        QCOMPARE(command.cueNumber, 4);
        QCOMPARE(command.source, PlaybackCommandSource::menu);
        QCOMPARE(handled.at(0).at(1).value<PlaybackCommandOutcome>(), PlaybackCommandOutcome::performed);
        QCOMPARE(flashed.size(), 1);
        QCOMPARE(flashed.at(0).at(0).value<KeyboardControlFeedback>(), KeyboardControlFeedback::play);

        // A second start within the GO guard's interval is held back, from this menu as from a key.
        const QUuid first = rig.store.project().cues.at(0).id;
        menu.reset(list->createContextMenu(first));
        menu->findChild<QAction*>(QStringLiteral("play"))->trigger();
        QCOMPARE(handled.size(), 2);
        QCOMPARE(handled.at(1).at(1).value<PlaybackCommandOutcome>(), PlaybackCommandOutcome::ignoredByGoGuard);
        QCOMPARE(rig.player.currentCueID(), std::optional<QUuid>(third));
    }
    // A cue list row gives the name a box of the name's own width while there is room: the row
    // at the widths the window uses keeps short names whole and cuts a long one.
    void cueRowKeepsShortNamesWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("rowWidth");
        QTest::addColumn<bool>("isPlaying");
        QTest::addColumn<bool>("whole");
        for (const double rowWidth : {250.0, 250.5, 320.0}) {
            for (const bool isPlaying : {false, true}) {
                for (const QString& name : {QStringLiteral("Alpha"), QStringLiteral("Jingle"), QStringLiteral("Jazz"),
                                            QStringLiteral("Beta"), QStringLiteral("開演ベル"), QStringLiteral("Mix ミックス")})
                    QTest::addRow("%s %g%s", qPrintable(name), rowWidth, isPlaying ? " playing" : "")
                        << name << rowWidth << isPlaying << true;
                QTest::addRow("long %g%s", rowWidth, isPlaying ? " playing" : "")
                    << QStringLiteral("Overture and beginners, please, to the stage") << rowWidth << isPlaying << false;
            }
        }
    }
    void cueRowKeepsShortNamesWhole()
    {
        QFETCH(QString, name);
        QFETCH(double, rowWidth);
        QFETCH(bool, isPlaying);
        QFETCH(bool, whole);
        const QFont nameFont = SystemFont::font(CueRowLayout::nameFontSize, QFont::DemiBold);
        const QFontMetricsF metrics(nameFont);
        const QFontMetricsF digits(SystemFont::font(CueRowLayout::detailFontSize, QFont::Medium));
        const CueRowLayout layout =
            CueRowLayout::compute(QRectF(0, 0, rowWidth, CueRowLayout::rowHeight), digits.horizontalAdvance(QStringLiteral("00")),
                                  digits.horizontalAdvance(QStringLiteral("03:25")), metrics.horizontalAdvance(name), isPlaying);
        const QString shown = TextElision::elided(metrics, name, layout.name.width());
        QCOMPARE(shown == name, whole);
    }

    // Letters typed over the list never move its selection (no type-to-select): on show night
    // a stray key must not change the cue that the next GO starts.
    void typingOverTheListKeepsTheSelection()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 3));
        CueListView* list = contentOf(rig).cueList()->list();
        const std::optional<QUuid> selected = rig.store.selectedCueID();
        QVERIFY(selected);
        list->keyboardSearch(QStringLiteral("tone3"));
        QTest::keyClicks(list, QStringLiteral("tone3"));
        QCOMPARE(rig.store.selectedCueID(), selected);
    }

};

QTEST_MAIN(CueListTest)
#include "tst_cue_list.moc"
