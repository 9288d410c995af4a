/*
 * Shows the playlists, reports clicks as playlist ids, and copies a cue into the playlist it is
 * dropped on. droppedCue is the one test for both hovering and dropping, so a drop is judged by
 * the same rule as the outline shown before it. m_dropRow carries the hovered row from the drag
 * events to paintEvent, with -1 for none.
 */
#include "PlaylistListView.h"

#include "Appearance.h"
#include "CueListDrop.h"
#include "CueProjectStore.h"
#include "PlaylistListModel.h"
#include "PlaylistRowDelegate.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

namespace quorvel::ui {

PlaylistListView::PlaylistListView(CueProjectStore& store, PlaylistListModel& model, QWidget* parent)
    : QListView(parent)
    , m_store(store)
    , m_model(model)
{
    setObjectName(QStringLiteral("playlistList"));
    setModel(&m_model);
    setItemDelegate(new PlaylistRowDelegate(this));
    // The view selects nothing itself; a click only emits a signal, and what follows is up to the
    // receiver.
    setSelectionMode(QAbstractItemView::NoSelection);
    // A click here leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("プレイリスト"));
    connect(this, &QListView::clicked, this,
            [this](const QModelIndex& index) { emit rowClicked(m_model.rowAt(index.row()).id); });
    // Qt emits clicked for the first click of a double click, so rowClicked arrives before
    // rowDoubleClicked.
    connect(this, &QListView::doubleClicked, this,
            [this](const QModelIndex& index) { emit rowDoubleClicked(m_model.rowAt(index.row()).id); });
}

std::optional<QUuid> PlaylistListView::droppedCue(const QMimeData& data, const QPoint& position) const
{
    // Empty space below the rows names no playlist, so it is refused just as data without a cue id
    // is.
    if (!indexAt(position).isValid())
        return std::nullopt;
    return CueListDrop::droppedCueID(data);
}

void PlaylistListView::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void PlaylistListView::dragMoveEvent(QDragMoveEvent* event)
{
    const QPoint position = event->position().toPoint();
    if (!droppedCue(*event->mimeData(), position)) {
        setDropRow(-1);
        event->ignore();
        return;
    }
    setDropRow(indexAt(position).row());
    // Declared a copy because the cue also stays in the playlist it came from.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PlaylistListView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setDropRow(-1);
    QListView::dragLeaveEvent(event);
}

void PlaylistListView::dropEvent(QDropEvent* event)
{
    setDropRow(-1);
    const QPoint position = event->position().toPoint();
    const std::optional<QUuid> cueID = droppedCue(*event->mimeData(), position);
    if (!cueID) {
        event->ignore();
        return;
    }
    // The index is valid here: droppedCue has just returned an id for this same position, which it
    // does only over a row.
    m_store.copyCueToPlaylist(*cueID, m_model.rowAt(indexAt(position).row()).id);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PlaylistListView::setDropRow(int row)
{
    if (row == m_dropRow)
        return;
    m_dropRow = row;
    // Repaints the whole viewport, which erases the old outline and draws the new one in a single
    // pass.
    viewport()->update();
}

void PlaylistListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    // Also covers a remembered row that has gone because the list became shorter during the drag.
    if (m_dropRow < 0 || m_dropRow >= m_model.rowCount())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Appearance::of(*this).accent(), 2));
    // Leaves out the half gap above and below the row. The extra 1 is for the pen: it is 2 wide
    // and centred on the edge, so its outer half would otherwise spill over.
    const QRectF row = QRectF(visualRect(m_model.index(m_dropRow)))
                           .adjusted(1, PlaylistRowDelegate::rowGap / 2.0 + 1, -1, -PlaylistRowDelegate::rowGap / 2.0 - 1);
    painter.drawRoundedRect(row, 7, 7);
}

} // namespace quorvel::ui
