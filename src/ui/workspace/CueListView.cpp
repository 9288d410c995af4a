/*
 * Keeps a single highlighted cue equal to the store's selected cue and turns drags, drops and menu
 * choices into store edits or playback commands. Selection travels both ways:
 * selectionChangedInView carries the operator's choice to the store, showStoreSelection carries
 * the store's choice to the view, and m_isShowingStoreSelection breaks the loop between them. For
 * a drop, dropAt decides what would happen, dragMoveEvent shows that decision as a mark, and
 * dropEvent decides afresh and passes the result to perform.
 */
#include "CueListView.h"

#include "Appearance.h"
#include "CueListModel.h"
#include "CueProjectStore.h"
#include "CueRowLayout.h"
#include "PlaybackCommandCore.h"
#include "PlaybackSession.h"
#include "TextEditing.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPainter>

namespace quorvel::ui {

CueListView::CueListView(PlaybackCommandCore& commands, CueListModel& model, QWidget* parent)
    : QListView(parent)
    , m_store(commands.session().store())
    , m_commands(commands)
    , m_model(model)
{
    setObjectName(QStringLiteral("cueList"));
    setModel(&m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Lets the view take one row's size for all of them, so it holds only while the delegate gives
    // every row the same height.
    setUniformItemSizes(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    // Qt's own indicator is off because paintEvent draws the mark from m_dropMark.
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("音源一覧"));
    // Made after setModel, which creates the selection model; setting another model later would
    // replace it and leave this connection on the old one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &CueListView::selectionChangedInView);
}

void CueListView::selectionChangedInView()
{
    // Without the first test, a highlight set by showStoreSelection would be written back to the
    // store as if the operator had chosen it.
    if (m_isShowingStoreSelection || m_model.isChangingRows())
        return;
    // The operator chose a row or emptied the selection (Ctrl+click on the chosen row): either way
    // the store's selection follows, so the highlight always shows what the buttons act on. Rows
    // that disappear empty the selection too, but only while the rows change, which is no choice.
    const QModelIndexList selected = selectionModel()->selectedRows();
    m_store.setSelectedCueID(selected.isEmpty() ? std::nullopt
                                                : std::optional<QUuid>(m_model.cueAt(selected.constFirst().row()).id));
}

void CueListView::showStoreSelection()
{
    // A selected cue that has no row here is treated like no selection: row is negative and the
    // highlight is cleared.
    const std::optional<QUuid> id = m_store.selectedCueID();
    const int row = id ? m_model.rowOf(*id) : -1;
    const QModelIndexList selected = selectionModel()->selectedRows();
    // Leaving early also skips scrollTo, so a call that changes nothing does not disturb the
    // operator's scroll position.
    if (row >= 0 && selected.size() == 1 && selected.constFirst().row() == row)
        return;
    if (row < 0 && selected.isEmpty())
        return;
    m_isShowingStoreSelection = true;
    if (row < 0) {
        selectionModel()->clearSelection();
    } else {
        const QModelIndex index = m_model.index(row);
        // Moves the current index together with the selection, so the arrow keys go on from the
        // row shown.
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index, QAbstractItemView::EnsureVisible);
    }
    m_isShowingStoreSelection = false;
}

CueListDrop CueListView::dropAt(const QMimeData& data, const QPoint& position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return CueListDrop::decide(data, std::nullopt, 0);
    // The last argument is the pointer's height within the row: a row top at 104 and a pointer at
    // 140 give 36.
    return CueListDrop::decide(data, m_model.cueAt(index.row()).id, position.y() - visualRect(index).top());
}

bool CueListView::perform(const CueListDrop& drop)
{
    switch (drop.kind) {
    case CueListDrop::Kind::refuse:
        return false;
    case CueListDrop::Kind::importFiles:
        // As the import panel does: a half-typed value is committed first.
        TextEditing::endTextEditing();
        m_store.importAudioFiles(drop.files);
        return true;
    case CueListDrop::Kind::moveCue:
        m_store.moveCue(drop.cueID, drop.targetID, drop.placeAfter);
        return true;
    case CueListDrop::Kind::moveToEnd: {
        // Looked up at the drop, since the drag carries an id and the cue may no longer have a
        // row. The target is rowCount(), one past the last row.
        const int row = m_model.rowOf(drop.cueID);
        if (row < 0)
            return false;
        m_store.moveCues({row}, m_model.rowCount());
        return true;
    }
    }
    return false;
}

// Replaces the base version, which removes the dragged rows itself after a move. Here the drop
// handler has the store do the work, so the result of exec is ignored.
void CueListView::startDrag(Qt::DropActions)
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(m_model.mimeData(rows));
    // Copy is offered beside move because PlaylistListView accepts a cue as a copy. The call
    // returns only when the drag is over.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    setDropMark({});
}

void CueListView::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void CueListView::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint position = event->position().toPoint();
    const CueListDrop drop = dropAt(*event->mimeData(), position);
    if (drop.kind == CueListDrop::Kind::refuse) {
        setDropMark({});
        event->ignore();
        return;
    }
    // A move to the end is marked after the last row: with 5 rows that is row 4, after. Imports
    // have no place in the list to mark.
    if (drop.kind == CueListDrop::Kind::moveCue)
        setDropMark({indexAt(position).row(), drop.placeAfter});
    else if (drop.kind == CueListDrop::Kind::moveToEnd && m_model.rowCount() > 0)
        setDropMark({m_model.rowCount() - 1, true});
    else
        setDropMark({});
    event->setDropAction(drop.kind == CueListDrop::Kind::importFiles ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void CueListView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropMark({});
    QListView::dragLeaveEvent(event);
}

void CueListView::dropEvent(QDropEvent* event)
{
    setDropMark({});
    const CueListDrop drop = dropAt(*event->mimeData(), event->position().toPoint());
    if (!perform(drop)) {
        event->ignore();
        return;
    }
    // The store has already moved the row; the drag source must not remove anything.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

QMenu* CueListView::createContextMenu(const QUuid& cueID)
{
    // The actions capture the cue's id by value, as the menu outlives this call; an id also still
    // means the same cue if the rows are reordered while the menu is open.
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("再生"), this, [this, cueID] { play(cueID); })->setObjectName(QStringLiteral("play"));
    menu->addSeparator();
    QAction* copy = menu->addAction(QStringLiteral("コピー"), this, [this, cueID] { m_store.copyCue(cueID); });
    copy->setObjectName(QStringLiteral("copy"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutVisibleInContextMenu(true);
    QAction* paste = menu->addAction(QStringLiteral("貼り付け"), this, [this] { m_store.pasteCopiedCue(); });
    paste->setObjectName(QStringLiteral("paste"));
    // Read once, when the menu is built; an open menu does not follow later changes.
    paste->setEnabled(m_store.canPasteCue());
    return menu;
}

void CueListView::play(const QUuid& cueID)
{
    const int row = m_model.rowOf(cueID);
    if (row < 0)
        return;
    // The row's number in the list is the cue's number in the playlist the session plays from.
    PlaybackCommand command = PlaybackCommand::of(PlaybackCommand::Kind::playCue, PlaybackCommandSource::menu);
    command.cueNumber = row + 1;
    m_commands.submit(command);
}

void CueListView::keyboardSearch(const QString&) {}

void CueListView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    // popup returns at once, so the menu cannot be deleted here; it deletes itself when it closes.
    QMenu* menu = createContextMenu(m_model.cueAt(index.row()).id);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CueListView::setDropMark(const DropMark& mark)
{
    if (mark == m_dropMark)
        return;
    // The old mark's area has to be worked out before m_dropMark changes, or the old line would
    // stay on screen.
    viewport()->update(dropMarkRect(m_dropMark));
    m_dropMark = mark;
    viewport()->update(dropMarkRect(m_dropMark));
}

QRect CueListView::dropMarkRect(const DropMark& mark) const
{
    if (mark.row < 0 || mark.row >= m_model.rowCount())
        return {};
    const QRect row = visualRect(m_model.index(mark.row));
    // QRect::bottom() is the last pixel row inside, hence the + 1: a row with top 104 and height
    // 52 has bottom 155 and its mark is centred on 156, exactly where the next row's "before" mark
    // lies.
    const int y = mark.after ? row.bottom() + 1 : row.top();
    return QRect(row.left() + 6, y - 2, row.width() - 12, 4);
}

void CueListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    const QRect mark = dropMarkRect(m_dropMark);
    if (mark.isEmpty())
        return;
    QPainter painter(viewport());
    // Trims the 4-pixel update area to a 2-pixel line, one pixel on either side of the row
    // boundary.
    painter.fillRect(mark.adjusted(0, 1, 0, -1), Appearance::of(*this).accent());
}

} // namespace quorvel::ui
