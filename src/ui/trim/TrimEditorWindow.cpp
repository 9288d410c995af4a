/*
 * Builds a separate top-level window that a single trim editor fills edge to edge.
 */
#include "TrimEditorWindow.h"

#include "AudioTrimEditorView.h"

#include <QVBoxLayout>

namespace quorvel::ui {

TrimEditorWindow::TrimEditorWindow(ApplicationServices& services, const QUuid& cueID, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_cueID(cueID)
    , m_editor(new AudioTrimEditorView(services, cueID))
{
    // Closing deletes the window and its editor, so pointers from editor() must not outlive it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("トリミング"));
    setMinimumSize(minimumWidth, minimumHeight);
    resize(defaultWidth, defaultHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The editor was created without a parent; the layout makes it the window's child.
    layout->addWidget(m_editor);
}

} // namespace quorvel::ui
