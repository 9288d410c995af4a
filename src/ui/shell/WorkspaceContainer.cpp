/*
 * Fills itself with one ContentView, without margins; adding the view to the layout makes this
 * widget its parent and so its owner.
 */
#include "WorkspaceContainer.h"

#include "ContentView.h"

#include <QVBoxLayout>

namespace quorvel::ui {

WorkspaceContainer::WorkspaceContainer(ApplicationServices& services, QWidget* parent)
    : QWidget(parent)
    , m_contentView(new ContentView(services))
{
    setObjectName(QStringLiteral("workspace"));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_contentView);
}

} // namespace quorvel::ui
