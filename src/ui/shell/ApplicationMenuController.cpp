/*
 * Hides unwanted menu entries, recognized by their Japanese or English titles, and reports what
 * stays visible. Entries are hidden and not removed, so positions in a menu hold still during a
 * pass and a pass can be repeated. cleanupEditMenu() first hides entries and then tidies the
 * separators, since which separators are redundant depends on what is visible by then.
 * verificationReport() changes nothing and applies the same title tests to the visible result.
 */
#include "ApplicationMenuController.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace quorvel::ui::ApplicationMenuController {

const QSet<QString> unwantedTopLevelTitles{QStringLiteral("フォーマット"), QStringLiteral("Format"),
                                           QStringLiteral("ヘルプ"), QStringLiteral("Help")};

namespace {

const QString pasteAndMatchStyleJa = QStringLiteral("ペーストしてスタイルを合わせる");
const QString pasteAndMatchStyle = QStringLiteral("Paste and Match Style");
const QString selectAllJa = QStringLiteral("すべてを選択");
const QString selectAll = QStringLiteral("Select All");
const QString writingToolsJa = QStringLiteral("作文");
const QString writingTools = QStringLiteral("Writing Tools");
const QString emojiJa = QStringLiteral("絵文字");
const QString emoji = QStringLiteral("Emoji & Symbols");

QString titleOf(const QAction& action)
{
    return displayedTitle(action.text());
}

bool isPasteAndMatchStyle(const QString& title)
{
    return title == pasteAndMatchStyleJa || title == pasteAndMatchStyle;
}

// Tests for a part of the title, so an entry with further words around the term still marks the
// block.
bool startsTextToolsBlock(const QString& title)
{
    return title.contains(writingToolsJa) || title.contains(writingTools);
}

bool endsTextToolsBlock(const QString& title)
{
    return title.contains(emojiJa) || title.contains(emoji);
}

} // namespace

// Turns an action's text into what the menu draws: a single ampersand marks a mnemonic and is
// dropped, a double one stands for a real ampersand. "&Edit" gives "Edit", and "Emoji && Symbols"
// gives "Emoji & Symbols", the form the constants above are written in.
QString displayedTitle(const QString& text)
{
    QString title;
    title.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                title += u'&';
                ++i;
            }
            continue;
        }
        title += text[i];
    }
    return title;
}

bool isUnneededEditTitle(const QString& title)
{
    // These titles must match whole, while the parts below may occur anywhere. "Start Dictation"
    // is therefore unneeded, but "Select All Cues" is not.
    if (isPasteAndMatchStyle(title) || title == selectAllJa || title == selectAll)
        return true;
    static const QStringList unneededParts{writingToolsJa, writingTools, QStringLiteral("自動入力"),
                                           QStringLiteral("AutoFill"), QStringLiteral("音声入力"),
                                           QStringLiteral("Dictation"), emojiJa, emoji};
    return std::any_of(unneededParts.cbegin(), unneededParts.cend(),
                       [&title](const QString& part) { return title.contains(part); });
}

bool isEditMenu(const QMenu& menu)
{
    const QString title = displayedTitle(menu.title());
    if (title == QStringLiteral("編集") || title == QStringLiteral("Edit"))
        return true;
    // With any other title, a Paste and Match Style entry identifies the menu. Hidden entries
    // count as well, so the menu is still recognized after cleanupEditMenu() has hidden that one.
    const QList<QAction*> items = menu.actions();
    return std::any_of(items.cbegin(), items.cend(),
                       [](const QAction* item) { return isPasteAndMatchStyle(titleOf(*item)); });
}

// Returns the first match in bar order, or null when no menu qualifies. Items without a menu are
// skipped.
QMenu* editMenu(const QMenuBar& menuBar)
{
    for (QAction* item : menuBar.actions()) {
        QMenu* menu = item->menu();
        if (menu && isEditMenu(*menu))
            return menu;
    }
    return nullptr;
}

void cleanupTopLevelMenus(QMenuBar& menuBar)
{
    // A menu's title is the text of the item that shows it (QMenu::title() reads the action a
    // menu is attached to), so the item's title stands for its menu's as well.
    for (QAction* item : menuBar.actions()) {
        if (unwantedTopLevelTitles.contains(titleOf(*item)))
            item->setVisible(false);
    }
}

void cleanupEditMenu(QMenu& menu)
{
    const QList<QAction*> items = menu.actions();
    // -1 means not found. The first start and the last end are kept, so writing tools at 4 with
    // emoji entries at 6 and 8 hide 4 to 8. If either end is missing, or the end comes before the
    // start, no range is hidden.
    qsizetype firstTextTool = -1;
    qsizetype lastTextTool = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString title = titleOf(*items[i]);
        if (isPasteAndMatchStyle(title) || title == selectAllJa || title == selectAll)
            items[i]->setVisible(false);
        if (firstTextTool < 0 && startsTextToolsBlock(title))
            firstTextTool = i;
        if (endsTextToolsBlock(title))
            lastTextTool = i;
    }
    // Everything between the writing tools and the emoji entries is the platform's text tools,
    // whatever their titles, separators included.
    if (firstTextTool >= 0 && lastTextTool >= 0 && firstTextTool <= lastTextTool) {
        for (qsizetype i = firstTextTool; i <= lastTextTool; ++i)
            items[i]->setVisible(false);
    }
    // Catches text tools outside that range and inside submenus.
    hideUnneededTextToolsRecursively(menu);
    // Must come last: entries hidden after it could leave separators side by side or at an end.
    hideRedundantSeparators(menu);
}

void hideUnneededTextToolsRecursively(QMenu& menu)
{
    for (QAction* item : menu.actions()) {
        const QString title = titleOf(*item);
        // Paste and Match Style is left to the edit menu's own pass, which hides it at its top level only.
        if (isUnneededEditTitle(title) && !isPasteAndMatchStyle(title)) {
            item->setVisible(false);
            // The submenu of a hidden item cannot be opened from it, so there is no need to
            // descend.
            continue;
        }
        if (QMenu* submenu = item->menu()) {
            hideUnneededTextToolsRecursively(*submenu);
            hideRedundantSeparators(*submenu);
        }
    }
}

// Leaves one separator between visible items and none at either end. For separator, A, separator,
// separator, B, separator at 0 to 5, the last visible item is 4: 0 has no item before it, 3
// follows a kept separator and 5 lies past 4, so only 2 stays. Without visible items the index
// stays -1 and all separators are hidden.
void hideRedundantSeparators(QMenu& menu)
{
    const QList<QAction*> items = menu.actions();
    // Hiding separators never changes which non-separators are visible, so the last one can be
    // found once.
    qsizetype lastVisibleItem = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i]->isVisible() && !items[i]->isSeparator())
            lastVisibleItem = i;
    }
    bool seenItemSinceSeparator = false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        QAction* item = items[i];
        if (!item->isVisible())
            continue;
        if (!item->isSeparator()) {
            seenItemSinceSeparator = true;
            continue;
        }
        if (seenItemSinceSeparator && i < lastVisibleItem)
            seenItemSinceSeparator = false;
        else
            item->setVisible(false);
    }
}

QStringList visibleItemTitles(const QMenu& menu)
{
    QStringList titles;
    for (const QAction* item : menu.actions()) {
        if (!item->isVisible())
            continue;
        // A submenu's titles follow its own item's, depth first. A visible separator adds its text
        // too, which is usually empty.
        titles << titleOf(*item);
        if (const QMenu* submenu = item->menu())
            titles << visibleItemTitles(*submenu);
    }
    return titles;
}

// The first line is the verdict, PASS only when all three lists of findings are empty; the lines
// after it give the titles behind it. Without an edit menu, EDIT is empty and does not count as a
// failure.
QString verificationReport(const QMenuBar& menuBar)
{
    QStringList topLevel;
    for (const QAction* item : menuBar.actions()) {
        if (item->isVisible())
            topLevel << titleOf(*item);
    }
    QStringList edit;
    if (const QMenu* menu = editMenu(menuBar))
        edit = visibleItemTitles(*menu);

    QStringList forbiddenTopLevel;
    for (const QString& title : topLevel) {
        if (unwantedTopLevelTitles.contains(title))
            forbiddenTopLevel << title;
    }
    QStringList forbiddenEdit;
    for (const QString& title : edit) {
        if (isUnneededEditTitle(title))
            forbiddenEdit << title;
    }
    QStringList duplicateTopLevel;
    // Lists a repeated title once: File, Edit, File gives just File. Empty titles are not
    // compared.
    for (const QString& title : topLevel) {
        if (!title.isEmpty() && topLevel.count(title) > 1 && !duplicateTopLevel.contains(title))
            duplicateTopLevel << title;
    }
    // Code point order, so that titles outside the basic plane sort as their characters do.
    std::sort(duplicateTopLevel.begin(), duplicateTopLevel.end(),
              [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });

    const bool passed = forbiddenTopLevel.isEmpty() && forbiddenEdit.isEmpty() && duplicateTopLevel.isEmpty();
    const QString separator = QStringLiteral(" | ");
    return QStringLiteral("MENU_VERIFY_") + (passed ? QStringLiteral("PASS") : QStringLiteral("FAIL"))
        + QStringLiteral("\nTOP_LEVEL=") + topLevel.join(separator) + QStringLiteral("\nEDIT=")
        + edit.join(separator) + QStringLiteral("\nFORBIDDEN_TOP_LEVEL=") + forbiddenTopLevel.join(separator)
        + QStringLiteral("\nFORBIDDEN_EDIT=") + forbiddenEdit.join(separator)
        + QStringLiteral("\nDUPLICATE_TOP_LEVEL=") + duplicateTopLevel.join(separator);
}

} // namespace quorvel::ui::ApplicationMenuController
