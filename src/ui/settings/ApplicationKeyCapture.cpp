/*
 * Filters events at the application object, which sees them before their receivers, and turns the
 * first usable key press into one signal. Returning true ends an event's delivery; other event
 * types pass through. The filter is in place from construction to destruction, so the object's
 * lifetime is the capture's.
 */
#include "ApplicationKeyCapture.h"

#include "KeyTranslation.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace quorvel::ui {

ApplicationKeyCapture::ApplicationKeyCapture(QObject* parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

ApplicationKeyCapture::~ApplicationKeyCapture()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool ApplicationKeyCapture::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Accepted here, a key press is no longer a candidate for any shortcut or menu command.
        event->accept();
        return true;
    case QEvent::KeyRelease:
        return true;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (m_captured || key->isAutoRepeat())
            return true;
        // A press without a definition leaves the flag clear, so the next one is tried.
        const std::optional<KeyboardShortcutDefinition> definition = KeyTranslation::shortcutDefinition(
            key->nativeScanCode(), key->key(), key->modifiers(), key->text());
        if (definition) {
            // Set before the signal, so a press handled while a slot still runs cannot announce a
            // second binding.
            m_captured = true;
            emit keyCaptured(*definition);
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace quorvel::ui
