// The playlist sidebar: adding, deleting (never the playlist the loaded cue plays from), renaming
// in place, copying a dropped cue into a playlist and the speaker of the playlist playing; and the
// header titles of both list columns.
#include "ApplicationRig.h"
#include "ContentView.h"
#include "DropEvents.h"
#include "Appearance.h"
#include "ElidedLabel.h"
#include "IconCatalogue.h"
#include "PlaylistListModel.h"
#include "PlaylistListView.h"
#include "PlaylistRowDelegate.h"
#include "PlaylistSidebarView.h"
#include "Uuid.h"
#include "WorkspaceContainer.h"

#include <QLineEdit>
#include <QFontMetricsF>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::ui;

namespace {

// Dereferences every step from the window to the sidebar unchecked, so the tests call it only
// after createShow has opened a show.
PlaylistSidebarView& sidebarOf(ApplicationRig& rig)
{
    return *rig.window.workspace()->contentView()->playlistSidebar();
}

// The point is in viewport coordinates, as visualRect gives them, so mouse and drop events for it
// must go to list()->viewport() and not to the list itself. The row counts in the sidebar's model;
// a row the model does not have gives an invalid index and an empty rectangle.
QPoint centreOfRow(PlaylistSidebarView& sidebar, int row)
{
    return sidebar.list()->visualRect(sidebar.model().index(row)).center();
}

// The events of a double click as the window system delivers them.
void doubleClick(QWidget* target, const QPoint& position)
{
    // Sends press, release, press, double click, release. The first click is complete in itself,
    // so whatever a single click does to the row has already happened when the double click
    // arrives.
    QTest::mouseClick(target, Qt::LeftButton, {}, position);
    QTest::mousePress(target, Qt::LeftButton, {}, position);
    // The left button is given both as the one that caused the event and as still held, since the
    // release only follows below. The event can live on the stack because sendEvent delivers it
    // before returning and takes no ownership.
    QMouseEvent twice(QEvent::MouseButtonDblClick, position, target->mapToGlobal(position), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &twice);
    QTest::mouseRelease(target, Qt::LeftButton, {}, position);
}

} // namespace

// Each test builds its own ApplicationRig, so no project, player or window state passes from one
// test to the next. A slot ending in _data supplies the rows for the test of the same name, which
// then runs once for each row.
class PlaylistSidebarTest : public QObject {
    Q_OBJECT

private slots:
    // The player column names a state that the test brings about step by step, and the other
    // column says whether the active playlist may then be deleted. A stopped cue still counts as
    // loaded and blocks deletion; only a reset player, or a different active playlist, frees the
    // button.
    void deleteButtonFollowsThePlayer_data()
    {
        QTest::addColumn<QString>("player");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing loaded") << "none" << true;
        QTest::newRow("playing") << "playing" << false;
        QTest::newRow("paused") << "paused" << false;
        QTest::newRow("stopped at its start") << "stopped" << false;
        QTest::newRow("reset") << "reset" << true;
        QTest::newRow("playing from another playlist") << "elsewhere" << true;
    }
    // Never the only playlist, nor the one the loaded cue plays from.
    void deleteButtonFollowsThePlayer()
    {
        QFETCH(QString, player);
        QFETCH(bool, enabled);
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        PlaylistSidebarView& sidebar = sidebarOf(rig);
        // The show starts with a single playlist, so the button is off before any cue is loaded.
        QVERIFY(!sidebar.deleteButton()->isEnabled());
        QCOMPARE(sidebar.deleteButton()->toolTip(), QStringLiteral("選択中のプレイリストを削除"));
        // Keeps a copy of the id, because the first playlist has to be selected again once the
        // second has been created.
        const QUuid first = *rig.store.project().activePlaylistID;
        rig.store.createPlaylist();
        // The first playlist must be active before playing, so that the loaded cue belongs to it.
        // With two playlists and nothing loaded, neither reason against deleting holds.
        rig.store.selectPlaylist(first);
        QVERIFY(sidebar.deleteButton()->isEnabled());

        // Every state but "none" starts from a playing cue. "playing" matches no branch below and
        // stays as it is, while "elsewhere" leaves the cue playing from the first playlist and
        // makes the second one active.
        if (player != QStringLiteral("none"))
            rig.playSelectedCue();
        if (player == QStringLiteral("paused"))
            rig.player.pause();
        else if (player == QStringLiteral("stopped"))
            rig.player.rewind(PlaybackStatus::stopped);
        else if (player == QStringLiteral("reset"))
            rig.player.reset();
        else if (player == QStringLiteral("elsewhere"))
            rig.store.selectPlaylist(rig.store.project().playlists.at(1).id);
        // The button and the sidebar's own answer are compared with the same value, so the two
        // cannot drift apart.
        QCOMPARE(sidebar.deleteButton()->isEnabled(), enabled);
        QCOMPARE(sidebar.canDeleteActivePlaylist(), enabled);
    }

    // Adding and deleting through the header; the active row is marked and a playing playlist
    // carries the speaker.
    void addAndDelete()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        rig.window.show();
        PlaylistSidebarView& sidebar = sidebarOf(rig);
        QCOMPARE(sidebar.addButton()->toolTip(), QStringLiteral("プレイリストを追加"));
        sidebar.addButton()->click();
        QCOMPARE(rig.store.project().playlists.size(), 2);
        QCOMPARE(sidebar.model().rowCount(), 2);
        // Adding also selects: the new row 1 is the active one, and the header label shows its
        // name.
        QVERIFY(sidebar.model().rowAt(1).isActive);
        QCOMPARE(sidebar.nameLabel()->text(), QStringLiteral("プレイリスト 2"));

        // Goes back to row 0 by a real click, so the cue played next comes from the first playlist
        // and the speaker mark must be on that row alone.
        QTest::mouseClick(sidebar.list()->viewport(), Qt::LeftButton, {}, centreOfRow(sidebar, 0));
        QVERIFY(sidebar.model().rowAt(0).isActive);
        rig.playSelectedCue();
        QVERIFY(sidebar.model().rowAt(0).isPlayingFrom);
        QVERIFY(!sidebar.model().rowAt(1).isPlayingFrom);
        // Unloads the cue first. While it is loaded from the active playlist the delete button is
        // disabled, click() on a disabled button does nothing, and the count below would stay at
        // 2.
        rig.player.reset();

        sidebar.deleteButton()->click();
        QCOMPARE(rig.store.project().playlists.size(), 1);
        QCOMPARE(sidebar.model().rowCount(), 1);
        // One playlist is left, so the button is off again although the player is empty.
        QVERIFY(!sidebar.deleteButton()->isEnabled());
    }

    // A double click on another playlist makes it active and opens its name with the focus in the
    // field; each edit renames; Return, "完了", a click on a playlist or adding one ends it.
    void renaming()
    {
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        rig.store.createPlaylist();
        // Row 0 is made active so that the double click on row 1 has to change the active playlist
        // as well as open the name.
        rig.store.selectPlaylist(rig.store.project().playlists.at(0).id);
        rig.window.show();
        rig.window.activateWindow();
        // A widget only gets the keyboard focus in an active window; without this wait the focus
        // check further down could fail for reasons outside the sidebar.
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
        PlaylistSidebarView& sidebar = sidebarOf(rig);
        QCOMPARE(sidebar.renameButton()->text(), QStringLiteral("名称変更"));
        QCOMPARE(sidebar.nameField()->placeholderText(), QStringLiteral("プレイリスト名"));

        QWidget* rows = sidebar.list()->viewport();
        doubleClick(rows, centreOfRow(sidebar, 1));
        QCOMPARE(rig.store.project().activePlaylistID, rig.store.project().playlists.at(1).id);
        QVERIFY(sidebar.isRenamingPlaylist());
        QCOMPARE(sidebar.renameButton()->text(), QStringLiteral("完了"));
        // Retried, because the focus may reach the field only after the event loop has run again.
        QTRY_VERIFY(sidebar.nameField()->hasFocus());
        // Selects the old name so that the first key replaces it; otherwise the typed letters
        // would be added to "プレイリスト 2".
        sidebar.nameField()->selectAll();
        QTest::keyClicks(sidebar.nameField(), QStringLiteral("Finale"));
        // Checked before Return is pressed: the store already has the new name while the field is
        // still open, so Return ends the editing and is not what saves the name.
        QCOMPARE(rig.store.activePlaylistName(), QStringLiteral("Finale"));
        QTest::keyClick(sidebar.nameField(), Qt::Key_Return);
        QVERIFY(!sidebar.isRenamingPlaylist());
        QCOMPARE(sidebar.nameLabel()->text(), QStringLiteral("Finale"));
        QCOMPARE(sidebar.model().rowAt(1).name, QStringLiteral("Finale"));

        // The same button starts and ends renaming, and nothing is typed in between, so no name
        // changes here.
        sidebar.renameButton()->click();
        QVERIFY(sidebar.isRenamingPlaylist());
        sidebar.renameButton()->click();
        QVERIFY(!sidebar.isRenamingPlaylist());

        // Opens the name of row 1 directly; the click on row 0 then has to do two things, end the
        // renaming and change the active playlist.
        sidebar.beginRenamingPlaylist(rig.store.project().playlists.at(1).id);
        QTest::mouseClick(rows, Qt::LeftButton, {}, centreOfRow(sidebar, 0));
        QVERIFY(!sidebar.isRenamingPlaylist());
        QCOMPARE(rig.store.project().activePlaylistID, rig.store.project().playlists.at(0).id);

        sidebar.beginRenamingPlaylist(rig.store.project().playlists.at(0).id);
        // Adding a third playlist while a name is open must close the field. This is also the
        // newest undo step when the undoing below begins.
        sidebar.addButton()->click();
        QVERIFY(!sidebar.isRenamingPlaylist());
        // The typed name was one undo step; undoing it brings the old name back into the label.
        rig.commands.undo();
        // The first undo takes back the added playlist, from 3 to 2. The renamings opened and
        // closed without typing left no step behind, so the second undo reaches the typed name and
        // turns "Finale" back into "プレイリスト 2", all six letters at once.
        QCOMPARE(rig.store.project().playlists.size(), 2);
        rig.commands.undo();
        QCOMPARE(rig.store.project().playlists.at(1).name, QStringLiteral("プレイリスト 2"));
        QCOMPARE(sidebar.nameLabel()->text(), rig.store.activePlaylistName());
    }

    // The speaker of the playlist playing is blue, on the active (blue) row as on any other, and
    // stands out from what lies behind it: every pixel of the glyph is blue, the room around it
    // is not.
    void playingSpeakerIsBlueAndStandsOut_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("on the active row") << true;
        QTest::newRow("on another row") << false;
    }
    // Grabs the list as drawn, asks the delegate where the speaker lies, and renders the same icon
    // separately. The alpha of that separate icon serves as a mask that says which grabbed pixels
    // must be blue and which must not.
    void playingSpeakerIsBlueAndStandsOut()
    {
        QFETCH(bool, active);
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        const QUuid playing = *rig.store.project().activePlaylistID;
        rig.store.createPlaylist();
        // The cue has to play from row 0 in both cases; for the inactive case the selection moves
        // to the other playlist only after playback has begun.
        rig.store.selectPlaylist(playing);
        rig.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
        rig.playSelectedCue();
        if (!active)
            rig.store.selectPlaylist(rig.store.project().playlists.at(1).id);
        PlaylistSidebarView& sidebar = sidebarOf(rig);
        QVERIFY(sidebar.model().rowAt(0).isPlayingFrom);
        QCOMPARE(sidebar.model().rowAt(0).isActive, active);

        // The lookups below index this image with viewport coordinates, so one logical pixel has
        // to be one image pixel.
        const QImage image = sidebar.list()->viewport()->grab().toImage();
        const QRectF row = PlaylistRowDelegate::rowRect(sidebar.list()->visualRect(sidebar.model().index(0)));
        // The speaker's place depends on the name as it is drawn, so the elided name is worked out
        // first and passed on. Using the delegate's own functions keeps the test in step with its
        // layout.
        const QString name = PlaylistRowDelegate::elidedName(row, sidebar.model().rowAt(0).name, active, true);
        const QRect speaker = PlaylistRowDelegate::speakerRect(row, name, active).toRect();
        const QColor blue = Appearance::of(*sidebar.list()).accent();
        const QImage glyph = IconCatalogue::icon(QStringLiteral("speaker.wave.2.fill"), blue)
                                 .pixmap(speaker.size())
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        // The mask is read pixel by pixel against the speaker's rectangle, so an icon delivered in
        // another size would compare the wrong places.
        QCOMPARE(glyph.size(), speaker.size());
        // Sums the differences of the three colour channels, from 0 for equal colours to 765 for
        // black against white. Differences of 4, 4 and 5 give 13, just over the 12 allowed for a
        // solid pixel.
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        int solid = 0;
        int around = 0;
        for (int y = 0; y < glyph.height(); ++y) {
            for (int x = 0; x < glyph.width(); ++x) {
                const int alpha = qAlpha(glyph.pixel(x, y));
                const QColor drawn = image.pixelColor(speaker.topLeft() + QPoint(x, y));
                // Only fully opaque and fully clear pixels are judged. Those in between are the
                // smoothed edge, where blue mixes with the background and neither limit would be
                // fair.
                if (alpha == 255) {
                    ++solid;
                    QVERIFY2(distance(drawn, blue) <= 12, qPrintable(drawn.name()));
                } else if (alpha == 0) {
                    ++around;
                    QVERIFY2(distance(drawn, blue) >= 150, qPrintable(drawn.name()));
                }
            }
        }
        // Without these minimums a blank or completely filled icon would pass, since one of the
        // two colour checks would never have run.
        QVERIFY(solid >= 20);
        QVERIFY(around >= 20);
    }

    // The header titles shrink to fit before they are cut: "プレイリスト" down to 75 % of its size,
    // "音源一覧" down to 80 %; only then is the rest cut at the tail. Measured with the titles as
    // the window makes them, in their own fonts.
    void headerTitlesShrinkBeforeTheyAreCut_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<double>("minimumScale");
        QTest::addColumn<double>("widthShare");  // of the title's width at its full size
        QTest::addColumn<QString>("expected");   // "whole", "shrunk" or "cut"
        // Each title is found by its object name, with the full pixel size and the smallest scale
        // it is expected to have.
        const QList<std::tuple<QString, int, double>> titles{{"playlistSidebarTitle", 13, 0.75},
                                                             {"cueListTitle", 16, 0.8}};
        // Makes four rows for each title. With a smallest scale of 0.75 the widths are 1.1, 0.9,
        // 0.80 and 0.60 of the full width; with 0.8 they are 1.1, 0.9, 0.85 and 0.65.
        for (const auto& [title, size, scale] : titles) {
            QTest::addRow("%s with room", qPrintable(title)) << title << size << scale << 1.1 << "whole";
            QTest::addRow("%s a little short", qPrintable(title)) << title << size << scale << 0.9 << "shrunk";
            QTest::addRow("%s near its smallest", qPrintable(title)) << title << size << scale << scale + 0.05 << "shrunk";
            QTest::addRow("%s too short", qPrintable(title)) << title << size << scale << scale - 0.15 << "cut";
        }
    }
    void headerTitlesShrinkBeforeTheyAreCut()
    {
        QFETCH(QString, title);
        QFETCH(int, pixelSize);
        QFETCH(double, minimumScale);
        QFETCH(double, widthShare);
        QFETCH(QString, expected);
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 1));
        rig.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
        // Looks the label up by object name, and the window keeps ownership. A renamed object
        // gives null and stops the test at the next line.
        const ElidedLabel* shown = rig.window.findChild<ElidedLabel*>(title);
        QVERIFY(shown);
        QCOMPARE(shown->font().pixelSize(), pixelSize);
        QCOMPARE(shown->minimumScaleFactor(), minimumScale);
        // At the window's own width the title is whole or cut, never clipped.
        QVERIFY(QFontMetricsF(shown->fittedFont()).horizontalAdvance(shown->displayedText()) <= shown->width());

        // The same title at other widths.
        ElidedLabel label;
        // A separate label with the same font, scale and text can be given any width, whereas the
        // one in the window gets its width from the layout there.
        label.setFont(shown->font());
        label.setMinimumScaleFactor(shown->minimumScaleFactor());
        label.setText(shown->text());
        const double fullWidth = QFontMetricsF(shown->font()).horizontalAdvance(shown->text());
        // The cast drops the fraction: a title 78 pixels wide at a share of 0.9 gets int(70.2) =
        // 70 pixels.
        label.resize(int(fullWidth * widthShare), label.sizeHint().height());
        const QFont font = label.fittedFont();
        const double drawnWidth = QFontMetricsF(font).horizontalAdvance(label.displayedText());
        QVERIFY2(drawnWidth <= label.width(), qPrintable(QStringLiteral("%1 > %2").arg(drawnWidth).arg(label.width())));
        // Rounded up, so that a whole pixel size never falls below the allowed scale: 13 * 0.75 =
        // 9.75 gives 10, and 16 * 0.8 = 12.8 gives 13. Those are 0.77 and 0.81 of the full size,
        // which is why the "near its smallest" rows leave 0.05 of room.
        const int smallest = int(std::ceil(pixelSize * minimumScale));
        if (expected == QStringLiteral("whole")) {
            QCOMPARE(font.pixelSize(), pixelSize);
            QCOMPARE(label.displayedText(), shown->text());
        } else if (expected == QStringLiteral("shrunk")) {
            // Smaller than full size but not below the limit, with the text still complete:
            // shrinking alone must have made it fit.
            QVERIFY(font.pixelSize() < pixelSize);
            QVERIFY(font.pixelSize() >= smallest);
            QCOMPARE(label.displayedText(), shown->text());
        } else {
            // Cutting is allowed only at the smallest size, and the cut shows as an ellipsis
            // (U+2026) at the end.
            QCOMPARE(font.pixelSize(), smallest);
            QVERIFY(label.displayedText().endsWith(QChar(0x2026)));
        }
    }

    // A cue's id dropped on a playlist appends a copy of the cue there; other text is refused.
    void dropCopiesACue_data()
    {
        QTest::addColumn<bool>("isCueID");
        QTest::newRow("a cue id") << true;
        QTest::newRow("other text") << false;
    }
    void dropCopiesACue()
    {
        QFETCH(bool, isCueID);
        ApplicationRig rig;
        QVERIFY(rig.createShow(QStringLiteral("Show.qvp"), 2));
        const QUuid first = *rig.store.project().activePlaylistID;
        rig.store.createPlaylist();
        // The first playlist is made active again so that the drop goes to a playlist that is not
        // the active one.
        rig.store.selectPlaylist(first);
        rig.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
        PlaylistSidebarView& sidebar = sidebarOf(rig);
        // A copy of the second cue, taken by value, so it still holds the old id and file name
        // after the drop has changed the project.
        const Cue source = rig.store.project().cues.at(1);

        QMimeData data;
        data.setText(isCueID ? uuidText(source.id) : QStringLiteral("tone2"));
        // The drop has to be accepted exactly when the text is a cue's id; refused text must also
        // leave the target playlist empty.
        QCOMPARE(quorvel::test::dropOn(sidebar.list()->viewport(), centreOfRow(sidebar, 1), &data), isCueID);
        const QList<Cue> copied = rig.store.project().playlists.at(1).cues;
        QCOMPARE(copied.size(), isCueID ? 1 : 0);
        if (isCueID) {
            // The copy gets an id of its own but refers to the same audio file name as its source.
            QVERIFY(copied.constFirst().id != source.id);
            QCOMPARE(copied.constFirst().fileName, source.fileName);
        }
        // Dropping on a playlist does not select it.
        QCOMPARE(rig.store.project().activePlaylistID, std::optional<QUuid>(first));
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include follows because the
// Q_OBJECT class is declared in a source file.
QTEST_MAIN(PlaylistSidebarTest)
#include "tst_playlist_sidebar.moc"
