/*
 * Builds the settings page and runs the edit cycle behind it. loadDraft() copies the project name
 * and the global bindings into the field and the draft, the user edits those copies, and
 * saveChanges() writes them back. A flag records whether a draft is loaded, so hiding and showing
 * the page keeps unsaved edits until discardDraft() clears it. A project load replaces the draft
 * at once. Store, preferences and prompts come from the services by reference and must outlive the
 * page.
 */
#include "SettingsView.h"

#include "Appearance.h"
#include "ApplicationServices.h"
#include "BrandLogoView.h"
#include "CueProjectStore.h"
#include "KeyboardShortcutEditor.h"
#include "KeyboardShortcutPreferences.h"
#include "SettingsButtonLabel.h"
#include "SettingsPanel.h"
#include "SystemFont.h"
#include "UserPrompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel::ui {

SettingsView::SettingsView(ApplicationServices& services, QWidget* parent)
    : QWidget(parent)
    , m_store(services.store)
    , m_shortcutPreferences(services.shortcutPreferences)
    , m_prompts(services.prompts)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Shown when the content is taller than the window (a larger font); at the default font it fits.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->addWidget(scroll);

    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    QPalette background = content->palette();
    background.setColor(QPalette::Window, Appearance::of(*this).windowBackground());
    content->setPalette(background);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(18, 14, 18, 14);
    stack->setSpacing(18);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(10);
    titleRow->addWidget(new BrandLogoView(38, content));
    auto* title = new QLabel(QStringLiteral("Quorvel Player 設定"), content);
    title->setFont(SystemFont::resized(font(), 17, QFont::Bold));
    titleRow->addWidget(title, 1);
    stack->addLayout(titleRow);

    auto* projectPanel = new SettingsPanel(true, content);
    auto* projectColumn = new QVBoxLayout(projectPanel);
    projectColumn->setContentsMargins(16, 12, 16, 12);
    projectColumn->setSpacing(12);
    auto* projectHeading = new QLabel(QStringLiteral("現在のプロジェクト"), projectPanel);
    projectHeading->setFont(SystemFont::resized(font(), 13, QFont::DemiBold));
    projectColumn->addWidget(projectHeading);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    auto* nameLabel = new QLabel(QStringLiteral("プロジェクト名"), projectPanel);
    nameLabel->setFixedWidth(110);
    nameRow->addWidget(nameLabel);
    m_projectName = new QLineEdit(projectPanel);
    m_projectName->setObjectName(QStringLiteral("settings.projectName"));
    m_projectName->setAccessibleName(QStringLiteral("プロジェクト名"));
    nameRow->addWidget(m_projectName, 1);
    projectColumn->addLayout(nameRow);
    stack->addWidget(projectPanel);

    // The editor keeps a reference to m_draft, so the draft is refilled in place and followed by
    // refresh(), not exchanged for another object.
    m_editor = new KeyboardShortcutEditor(m_draft, m_prompts, content);
    stack->addWidget(m_editor);

    auto* bottomRow = new QHBoxLayout;
    bottomRow->addStretch(1);
    auto* save = new SettingsButtonLabel(QStringLiteral("変更を保存"), 120, content);
    save->setObjectName(QStringLiteral("settings.saveChanges"));
    save->setAccessibleName(QStringLiteral("変更を保存"));
    connect(save, &QPushButton::clicked, this, [this] { saveChanges(); });
    bottomRow->addWidget(save);
    stack->addLayout(bottomRow);
    stack->addStretch(1);
    scroll->setWidget(content);

    connect(&m_store, &CueProjectStore::isProjectOpenChanged, this, &SettingsView::updateProjectNameEnabled);
    // Another project (or the same one reloaded) throws the draft away.
    connect(&m_store, &CueProjectStore::projectLoadRevisionChanged, this, [this] { loadDraft(true); });
    // The signal reports only changes, so the starting state is set by hand.
    updateProjectNameEnabled();
}

void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Loads only when no draft is held; a page that was merely hidden or minimised comes back with
    // its edits.
    loadDraft(!m_hasLoadedDraft);
}

// With `force` the name field and the draft are overwritten without asking, and unsaved edits are
// lost; without it nothing happens.
void SettingsView::loadDraft(bool force)
{
    if (!force)
        return;
    m_projectName->setText(m_store.project().name);
    m_draft.setBindings(m_shortcutPreferences.globalBindings());
    m_hasLoadedDraft = true;
    m_editor->refresh();
}

// Only clears the flag. The old text and keys stay in place until the next show event loads
// afresh.
void SettingsView::discardDraft()
{
    m_hasLoadedDraft = false;
}

bool SettingsView::saveChanges()
{
    // Taken first: a successful rename reloads the project, and with it the draft.
    const KeyboardShortcutBindingTable bindings = m_draft.bindings();
    const QString name = m_projectName->text();
    // The name goes first because it can fail: on an error no binding is written and no dismissal
    // is requested, so the user can correct the name and try again.
    if (const StoreResult renamed = m_store.renameProject(name); !renamed) {
        m_prompts.showMessage(saveErrorTitle, describe(renamed.error()));
        return false;
    }
    // Uses the copy, not m_draft, which the reload may by now have filled with the old global
    // bindings.
    m_shortcutPreferences.setGlobalBindings(
        KeyboardShortcutPreferences::complete(bindings, KeyboardShortcutDefaults::factoryDefaults()));
    m_shortcutPreferences.persist();
    // Brings the draft back to what the preferences now hold, replacing what the reload put there,
    // so the labels show the saved keys.
    m_draft.setBindings(m_shortcutPreferences.globalBindings());
    m_editor->refresh();
    // The page does not hide itself; it leaves that to the receiver, and asks only after name and
    // bindings have both been written.
    emit dismissRequested();
    return true;
}

QString SettingsView::draftProjectName() const
{
    return m_projectName->text();
}

void SettingsView::updateProjectNameEnabled()
{
    m_projectName->setEnabled(m_store.isProjectOpen());
}

} // namespace quorvel::ui
