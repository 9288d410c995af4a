#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class QMenu;
class QMenuBar;

namespace quorvel::ui {

// Prunes the standard menus and text tools the application does not want from the menu bar and
// describes what is left for the menu self-check. Items are only hidden (QAction::setVisible),
// never removed, so that a hidden edit menu item still identifies the edit menu. Titles are
// compared as the operator reads them: without the mnemonic markers ("&&" is a literal "&").
// Stateless; main thread only.
namespace ApplicationMenuController {

// "フォーマット", "Format", "ヘルプ", "Help".
extern const QSet<QString> unwantedTopLevelTitles;

// An action's or menu's text as displayed: mnemonic '&' markers removed, "&&" read as '&'.
QString displayedTitle(const QString& text);

// Paste and Match Style, Select All, and the writing tools, AutoFill, dictation and emoji entries.
bool isUnneededEditTitle(const QString& title);
// Titled "編集" or "Edit", or holding a Paste and Match Style item (visible or not).
bool isEditMenu(const QMenu& menu);
// The first menu of the bar, in bar order, that is an edit menu; nullptr when there is none.
QMenu* editMenu(const QMenuBar& menuBar);

// Hides every bar item whose title (which is also its menu's title) is unwanted.
void cleanupTopLevelMenus(QMenuBar& menuBar);
// Hides Paste and Match Style and Select All, the block of text tools from the first writing
// tools entry through the last emoji entry, the unneeded entries of every submenu, and the
// separators that are left without items to separate.
void cleanupEditMenu(QMenu& menu);
void hideUnneededTextToolsRecursively(QMenu& menu);
// Hides leading, trailing and doubled separators among the visible items.
void hideRedundantSeparators(QMenu& menu);

// Titles of the visible items, each followed by those of its submenu (depth first).
QStringList visibleItemTitles(const QMenu& menu);
// "MENU_VERIFY_PASS" or "MENU_VERIFY_FAIL", then the lines TOP_LEVEL=, EDIT=,
// FORBIDDEN_TOP_LEVEL=, FORBIDDEN_EDIT= and DUPLICATE_TOP_LEVEL= with their titles joined by
// " | "; no trailing newline.
QString verificationReport(const QMenuBar& menuBar);

} // namespace ApplicationMenuController

} // namespace quorvel::ui
