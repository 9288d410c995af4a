/*
 * Shows a modal message box with the application's name in bold and the version held by
 * QCoreApplication.
 */
#include "AboutPanel.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace quorvel::ui::AboutPanel {

void show(QWidget* parent)
{
    QMessageBox::about(parent, QStringLiteral("Quorvel Playerについて"),
                       QStringLiteral("<b>Quorvel Player</b> %1").arg(QCoreApplication::applicationVersion()));
}

} // namespace quorvel::ui::AboutPanel
