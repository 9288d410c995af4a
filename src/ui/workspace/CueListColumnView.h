#pragma once

#include <QWidget>

class QToolButton;

namespace quorvel {
class AudioPlaybackController;
class CueProjectStore;
class PlaybackCommandCore;
} // namespace quorvel

namespace quorvel::ui {

class CueListModel;
class CueListView;
class EmptyStateView;

// The cue list column "音源一覧": its header with the add and delete buttons, a divider and the
// list, with an empty-state notice over the list while the playlist has no cues.
class CueListColumnView : public QWidget {
    Q_OBJECT

public:
    explicit CueListColumnView(PlaybackCommandCore& commands, QWidget* parent = nullptr);
    ~CueListColumnView() override;

    CueListView* list() const { return m_list; }
    CueListModel& model() const { return *m_model; }
    QToolButton* addButton() const { return m_addButton; }
    QToolButton* deleteButton() const { return m_deleteButton; }
    EmptyStateView* emptyState() const { return m_emptyState; }

signals:
    // The add button: the window shows its import panel.
    void importRequested();
    // The delete button: the window decides (a loaded cue is unloaded first).
    void deleteRequested();

private:
    void projectChanged();
    void updateDeleteButton();
    void updatePlayingRow();

    CueProjectStore& m_store;
    AudioPlaybackController& m_player;
    CueListModel* m_model;
    CueListView* m_list;
    EmptyStateView* m_emptyState;
    QToolButton* m_addButton;
    QToolButton* m_deleteButton;
};

} // namespace quorvel::ui
