#include "TrimEditorWindow.h"

#include <QVBoxLayout>

namespace quorvel::ui {

TrimEditorWindow::TrimEditorWindow(const QUuid& cueID, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_cueID(cueID)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("トリミング"));
    setMinimumSize(minimumWidth, minimumHeight);
    resize(defaultWidth, defaultHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

} // namespace quorvel::ui
