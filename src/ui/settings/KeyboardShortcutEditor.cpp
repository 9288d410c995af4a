/*
 * Lays out the binding table and keeps its key labels in step with a draft owned elsewhere. A
 * click on a row's button runs captureShortcut(), which asks for a key, offers it to the draft
 * and, if it was accepted, calls refresh(). refresh() rewrites the labels from the draft, so a
 * change made to the draft from outside shows only after a call to it. The draft and the prompts
 * are held by reference and must outlive the widget.
 */
#include "KeyboardShortcutEditor.h"

#include "Appearance.h"
#include "IconCatalogue.h"
#include "KeyboardShortcutDraft.h"
#include "SettingsButtonLabel.h"
#include "SettingsPanel.h"
#include "ShortcutCapturePanel.h"
#include "SystemFont.h"
#include "UserPrompts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel::ui {

namespace {

// Shared by the header and the action rows so their columns line up. In a panel 500 wide the title
// gets what is left: 500 - 2 * 12 - 2 * 10 - 110 - 72 = 274.
constexpr int keyColumnWidth = 110;
constexpr int changeColumnWidth = 72;
constexpr int rowHeight = 40;
constexpr int columnSpacing = 10;
constexpr int rowPadding = 12;

// A one-pixel line made by filling the frame's background, as no frame shape is set. The colour is
// read from the parent's appearance once, when the line is created.
QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, Appearance::of(*parent).separator());
    line->setPalette(palette);
    return line;
}

} // namespace

KeyboardShortcutEditor::KeyboardShortcutEditor(KeyboardShortcutDraft& bindings, UserPrompts& prompts, QWidget* parent)
    : QWidget(parent)
    , m_bindings(bindings)
    , m_prompts(prompts)
{
    const Appearance appearance = Appearance::of(*this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* heading = new QLabel(QStringLiteral("コマンドの編集"), this);
    heading->setFont(SystemFont::resized(font(), 13, QFont::DemiBold));
    column->addWidget(heading);
    auto* help = new QLabel(helpText, this);
    help->setWordWrap(true);
    help->setFont(SystemFont::resized(font(), 10, QFont::Normal));
    QPalette helpPalette = help->palette();
    helpPalette.setColor(QPalette::WindowText, appearance.secondaryText());
    help->setPalette(helpPalette);
    column->addWidget(help);

    auto* panel = new SettingsPanel(false, this);
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Captures by reference, which holds only because it is called within the constructor. The
    // three cells are given to the row as children, and the row then deletes them.
    const auto addRow = [&](QWidget* first, QWidget* second, QWidget* third, int height) {
        auto* row = new QWidget(panel);
        row->setFixedHeight(height);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(rowPadding, 0, rowPadding, 0);
        line->setSpacing(columnSpacing);
        first->setParent(row);
        second->setParent(row);
        third->setParent(row);
        second->setFixedWidth(keyColumnWidth);
        third->setFixedWidth(changeColumnWidth);
        line->addWidget(first, 1);
        line->addWidget(second);
        line->addWidget(third);
        rows->addWidget(row);
    };
    const QFont headerFont = SystemFont::resized(font(), 11, QFont::DemiBold);
    const auto headerLabel = [&](const QString& text) {
        auto* label = new QLabel(text);
        label->setFont(headerFont);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, appearance.secondaryText());
        label->setPalette(palette);
        return label;
    };
    addRow(headerLabel(QStringLiteral("操作")), headerLabel(QStringLiteral("現在のキー")),
           headerLabel(QStringLiteral("変更")), 30);

    const QFont actionFont = SystemFont::resized(font(), 13, QFont::Medium);
    const QFont keyFont = SystemFont::resized(font(), 13, QFont::Medium);
    for (const KeyboardShortcutActionID action : KeyboardShortcutActions::allCases()) {
        // Drawn before each action, which puts a line under the header but none after the last
        // row.
        rows->addWidget(divider(panel));
        auto* title = new QLabel(KeyboardShortcutActions::title(action));
        title->setFont(actionFont);
        auto* key = new QLabel;
        key->setFont(keyFont);
        key->setObjectName(QStringLiteral("settings.key.") + KeyboardShortcutActions::rawValue(action));
        // refresh() and shownKey() find the label by its action here; its text stays empty until
        // the refresh() that ends the constructor.
        m_keyLabels.insert(action, key);
        auto* change = new SettingsButtonLabel(QStringLiteral("変更"), changeColumnWidth);
        change->setObjectName(QStringLiteral("settings.change.") + KeyboardShortcutActions::rawValue(action));
        change->setAccessibleName(KeyboardShortcutActions::title(action) + QStringLiteral("のキーを変更"));
        // The action is copied, since the click comes after the loop variable is gone.
        connect(change, &QPushButton::clicked, this, [this, action] { captureShortcut(action); });
        addRow(title, key, change, rowHeight);
    }
    column->addWidget(panel);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(6);
    auto* check = new QLabel(this);
    // Rendered for the pixel ratio known at construction: 12 by 12 at ratio 2 gives 24 by 24
    // pixels.
    check->setPixmap(IconCatalogue::icon(QStringLiteral("checkmark.circle.fill"), appearance.secondaryText())
                         .pixmap(QSize(12, 12), devicePixelRatioF()));
    footer->addWidget(check);
    auto* shared = new QLabel(QStringLiteral("すべてのプロジェクトで同じ設定を使用"), this);
    shared->setFont(SystemFont::resized(font(), 10, QFont::Normal));
    footer->addWidget(shared);
    footer->addStretch(1);
    auto* reset = new SettingsButtonLabel(QStringLiteral("初期設定に戻す"), std::nullopt, this);
    reset->setObjectName(QStringLiteral("settings.resetShortcuts"));
    // Resets only the draft, then rewrites the labels, as the draft sends no notice of a change.
    connect(reset, &QPushButton::clicked, this, [this] {
        m_bindings.resetToFactoryDefaults();
        refresh();
    });
    footer->addWidget(reset);
    column->addLayout(footer);

    refresh();
}

void KeyboardShortcutEditor::refresh()
{
    for (auto it = m_keyLabels.cbegin(); it != m_keyLabels.cend(); ++it)
        it.value()->setText(m_bindings.binding(it.key()).displayString());
}

void KeyboardShortcutEditor::captureShortcut(KeyboardShortcutActionID action)
{
    const std::optional<KeyboardShortcutDefinition> definition = ShortcutCapturePanel::capture(window());
    if (!definition)
        return;
    // assign() writes only when it returns no message, so after a refusal the labels are still
    // right and need no refresh.
    if (const std::optional<QString> refusal = m_bindings.assign(action, *definition)) {
        m_prompts.showMessage(keyErrorTitle, *refusal);
        return;
    }
    refresh();
}

QString KeyboardShortcutEditor::shownKey(KeyboardShortcutActionID action) const
{
    // value() gives a null pointer for an action without a row, which becomes an empty string.
    const QLabel* label = m_keyLabels.value(action);
    return label ? label->text() : QString();
}

} // namespace quorvel::ui
