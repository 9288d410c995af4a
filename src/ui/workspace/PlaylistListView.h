#pragma once

#include <QListView>
#include <QUuid>

#include <optional>

namespace quorvel {
class CueProjectStore;
}

namespace quorvel::ui {

class PlaylistListModel;

// The playlists of the sidebar. A click makes a playlist active, a double click opens its name
// for editing, and a cue's id dropped on a row appends a copy of that cue to the row's playlist.
class PlaylistListView : public QListView {
    Q_OBJECT

public:
    PlaylistListView(CueProjectStore& store, PlaylistListModel& model, QWidget* parent = nullptr);

    // The cue a drop of `data` would copy onto the playlist at `position`, when it would.
    std::optional<QUuid> droppedCue(const QMimeData& data, const QPoint& position) const;

signals:
    void rowClicked(const QUuid& playlistID);
    void rowDoubleClicked(const QUuid& playlistID);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setDropRow(int row);

    CueProjectStore& m_store;
    PlaylistListModel& m_model;
    int m_dropRow = -1;
};

} // namespace quorvel::ui
