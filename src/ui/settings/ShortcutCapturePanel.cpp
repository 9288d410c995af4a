#include "ShortcutCapturePanel.h"

#include "ApplicationKeyCapture.h"

#include <QMessageBox>
#include <QPushButton>

namespace quorvel::ui::ShortcutCapturePanel {

std::optional<KeyboardShortcutDefinition> capture(QWidget* parent)
{
    QMessageBox panel(parent);
    panel.setIcon(QMessageBox::Information);
    panel.setWindowTitle(messageText);
    panel.setText(messageText);
    panel.setInformativeText(informativeText);
    QPushButton* cancel = panel.addButton(cancelTitle, QMessageBox::RejectRole);
    // The keys belong to the capture, so the button must not take Return or Space either.
    cancel->setAutoDefault(false);
    cancel->setDefault(false);
    cancel->setFocusPolicy(Qt::NoFocus);

    std::optional<KeyboardShortcutDefinition> captured;
    // Installed for exactly as long as the modal loop runs, whichever way it ends.
    ApplicationKeyCapture keys;
    QObject::connect(&keys, &ApplicationKeyCapture::keyCaptured, &panel,
                     [&](const KeyboardShortcutDefinition& definition) {
                         captured = definition;
                         panel.done(QMessageBox::Ok);
                     });
    panel.exec();
    return captured;
}

} // namespace quorvel::ui::ShortcutCapturePanel
