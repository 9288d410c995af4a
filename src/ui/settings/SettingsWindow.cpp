/*
 * Wraps one SettingsView in a fixed-size window and wires it up: dismissRequested closes the
 * window.
 */
#include "SettingsWindow.h"

#include "SettingsView.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QVBoxLayout>

namespace quorvel::ui {

SettingsWindow::SettingsWindow(ApplicationServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_view(new SettingsView(services, this))
{
    setWindowTitle(QStringLiteral("設定"));
    setFixedSize(fixedWidth, fixedHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(m_view, &SettingsView::dismissRequested, this, &QWidget::close);
    // Qt reports the main Return key and the keypad's Enter as different keys, so each needs its
    // own shortcut.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* save = new QShortcut(QKeySequence(key), this);
        save->setContext(Qt::WindowShortcut);
        connect(save, &QShortcut::activated, m_view, &SettingsView::saveChanges);
    }
}

void SettingsWindow::closeEvent(QCloseEvent* event)
{
    // Runs after a successful save too, because dismissal also ends in close().
    m_view->discardDraft();
    QWidget::closeEvent(event);
}

} // namespace quorvel::ui
