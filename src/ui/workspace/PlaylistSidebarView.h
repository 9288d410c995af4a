#pragma once

#include <QUuid>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace quorvel {
class AudioPlaybackController;
class CueProjectStore;
} // namespace quorvel

namespace quorvel::ui {

class ElidedLabel;
class PlaylistListModel;
class PlaylistListView;

// The playlist column: its header with the add and delete buttons, the active playlist's name
// (renamed in place) and the list of playlists. Renaming ends with Return, "完了", a click on a
// playlist, or adding or deleting one.
class PlaylistSidebarView : public QWidget {
    Q_OBJECT

public:
    PlaylistSidebarView(CueProjectStore& store, AudioPlaybackController& player, QWidget* parent = nullptr);
    ~PlaylistSidebarView() override;

    bool isRenamingPlaylist() const { return m_isRenaming; }
    // Makes the playlist active if it is not, and opens its name for editing with the keyboard
    // focus in the field (given on the next turn of the event loop).
    void beginRenamingPlaylist(const QUuid& playlistID);
    void endRenaming();
    // Whether the active playlist may be deleted: not the only one, and not the one the loaded
    // cue plays from.
    bool canDeleteActivePlaylist() const;

    QToolButton* addButton() const { return m_addButton; }
    QToolButton* deleteButton() const { return m_deleteButton; }
    QPushButton* renameButton() const { return m_renameButton; }
    QLineEdit* nameField() const { return m_nameField; }
    ElidedLabel* nameLabel() const { return m_nameLabel; }
    PlaylistListView* list() const { return m_list; }
    PlaylistListModel& model() const { return *m_model; }

private:
    void refresh();
    void setRenaming(bool renaming);

    CueProjectStore& m_store;
    AudioPlaybackController& m_player;
    PlaylistListModel* m_model;
    PlaylistListView* m_list;
    QToolButton* m_addButton;
    QToolButton* m_deleteButton;
    QStackedWidget* m_nameStack;
    ElidedLabel* m_nameLabel;
    QLineEdit* m_nameField;
    QPushButton* m_renameButton;
    bool m_isRenaming = false;
};

} // namespace quorvel::ui
