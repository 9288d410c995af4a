#include "WorkspaceContainer.h"

#include <QVBoxLayout>

namespace quorvel::ui {

WorkspaceContainer::WorkspaceContainer(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("workspace"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

} // namespace quorvel::ui
