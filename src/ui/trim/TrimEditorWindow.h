#pragma once

#include <QUuid>
#include <QWidget>

namespace quorvel::ui {

struct ApplicationServices;
class AudioTrimEditorView;

// The window in which one cue is trimmed; one per cue, closed and freed when the operator closes it.
class TrimEditorWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int defaultWidth = 1380;
    static constexpr int defaultHeight = 820;
    static constexpr int minimumWidth = 1000;
    static constexpr int minimumHeight = 650;

    TrimEditorWindow(ApplicationServices& services, const QUuid& cueID, QWidget* parent = nullptr);

    QUuid cueID() const { return m_cueID; }
    AudioTrimEditorView* editor() const { return m_editor; }

private:
    QUuid m_cueID;
    AudioTrimEditorView* m_editor;
};

} // namespace quorvel::ui
