#pragma once

#include "CueListDrop.h"

#include <QListView>
#include <QUuid>

#include <optional>

class QMenu;

namespace quorvel {
class CueProjectStore;
class PlaybackCommandCore;
} // namespace quorvel

namespace quorvel::ui {

class CueListModel;

// The list of the active playlist's cues. Its single selection is the store's selected cue, both
// ways: the highlight is never anything else, also when the operator empties it. A row drags its cue's id; a cue id dropped on a row moves that cue before or after the row;
// audio files dropped from outside are imported. Each row has a context menu to play, copy and
// paste.
class CueListView : public QListView {
    Q_OBJECT

public:
    // The context menu's "再生" goes through `commands`, as every other playback command does.
    CueListView(PlaybackCommandCore& commands, CueListModel& model, QWidget* parent = nullptr);

    // What a drop of `data` at `position` (in the viewport) would do.
    CueListDrop dropAt(const QMimeData& data, const QPoint& position) const;
    // Carries out a drop; false when it is refused.
    bool perform(const CueListDrop& drop);
    // The row's context menu (the caller owns it).
    QMenu* createContextMenu(const QUuid& cueID);
    // Selects the store's selected cue in the list (revealing it when the selection moved).
    void showStoreSelection();
    // No type-to-select: a letter typed over the list must never move the selection of a show.
    void keyboardSearch(const QString& search) override;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct DropMark {
        int row = -1;
        bool after = false;
        friend bool operator==(const DropMark&, const DropMark&) = default;
    };

    void selectionChangedInView();
    void setDropMark(const DropMark& mark);
    QRect dropMarkRect(const DropMark& mark) const;
    void play(const QUuid& cueID);

    CueProjectStore& m_store;
    PlaybackCommandCore& m_commands;
    CueListModel& m_model;
    DropMark m_dropMark;
    bool m_isShowingStoreSelection = false;
};

} // namespace quorvel::ui
