// The menu bar's pruning, its debounced upkeep and the menu self-check, on real menu bars, menus
// and actions; only the delay timer is a double.
#include "ApplicationMenuController.h"
#include "ManualScheduler.h"
#include "MenuVerification.h"
#include "QuorvelApplicationDelegate.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <memory>

using namespace quorvel::ui;

namespace {

// Builds menu items from text such as "Undo, -, Find{Find…, Find Next}, [Select All]": "-" is a
// separator, braces hold a submenu, brackets make an item hidden.
class MenuText {
public:
    // Parses the whole text into target. Parsing stops at the first character the notation can't
    // place, so a position short of the end means a malformed row; in "A}, B" it would stop at the
    // brace. The comparison then records a failure, but it returns from build() alone and the
    // calling test carries on with a half-filled widget.
    static void build(QWidget& target, const QString& text)
    {
        MenuText parser(text);
        parser.items(target);
        QCOMPARE(parser.m_pos, text.size());
    }

private:
    explicit MenuText(const QString& text)
        : m_text(text)
    {
    }

    // Consumes c if it is the next character after spaces. The spaces are skipped even when c
    // doesn't match, so a failed attempt still moves m_pos forward; that is how the blank after
    // each comma disappears before a title is read.
    bool take(QChar c)
    {
        while (m_pos < m_text.size() && m_text[m_pos] == u' ')
            ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // Reads one or more items separated by commas. The body runs before the first comma check, so
    // empty text or empty braces still yield one action with an empty title, not zero items.
    void items(QWidget& target)
    {
        do
            item(target);
        while (take(u','));
    }

    // Reads one item and, through items(), everything nested in it. For "[Find{A, B}]" the opening
    // bracket sets hidden, the title loop stops at the brace, the inner list fills the new menu,
    // and the closing brace and bracket are then consumed in that order.
    void item(QWidget& target)
    {
        const bool hidden = take(u'[');
        QString title;
        // The title runs up to the next notation character, so titles can't contain commas, braces
        // or brackets. Ampersands pass through unchanged, which lets rows spell out mnemonics and
        // literal "&&".
        while (m_pos < m_text.size() && !QStringLiteral(",{}[]").contains(m_text[m_pos]))
            title += m_text[m_pos++];
        title = title.trimmed();
        QAction* action = nullptr;
        if (take(u'{')) {
            // Giving the menu a parent settles only who deletes it; it does not put it on the bar
            // or menu. It becomes an entry when its menuAction() is added at the end, like a plain
            // action.
            auto* menu = new QMenu(title, &target);
            items(*menu);
            take(u'}');
            action = menu->menuAction();
        } else if (title == QStringLiteral("-")) {
            action = new QAction(&target);
            action->setSeparator(true);
        } else {
            action = new QAction(title, &target);
        }
        // Hiding applies to the action, so for a submenu it is the entry in the parent that is
        // hidden. The actions inside keep their own visible state.
        if (hidden) {
            take(u']');
            action->setVisible(false);
        }
        target.addAction(action);
    }

    QString m_text;
    qsizetype m_pos = 0;
};

// The items of a bar or menu in the notation MenuText reads.
QString shape(const QWidget& widget)
{
    // Visibility is read from each action by itself, so the children of a hidden submenu appear
    // without brackets unless they are hidden too: "[Format{Font}]". Text is written raw, with its
    // ampersands, so a result can be compared directly with a row in the same notation.
    QStringList parts;
    for (const QAction* action : widget.actions()) {
        QString part = action->isSeparator() ? QStringLiteral("-") : action->text();
        if (const QMenu* menu = action->menu())
            part += u'{' + shape(*menu) + u'}';
        if (!action->isVisible())
            part = u'[' + part + u']';
        parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

// The returned bar owns its menus and actions through Qt parenting, so pointers obtained from
// topMenu(), topItem() and submenu() are valid no longer than the bar.
std::unique_ptr<QMenuBar> makeBar(const QString& text)
{
    auto bar = std::make_unique<QMenuBar>();
    MenuText::build(*bar, text);
    return bar;
}

std::unique_ptr<QMenu> makeMenu(const QString& text)
{
    auto menu = std::make_unique<QMenu>(QStringLiteral("編集"));
    MenuText::build(*menu, text);
    return menu;
}

// Compares the raw action text, mnemonic markers included, and takes the first match. The result
// is null both for an unknown title and for an item without a submenu, and callers dereference it
// unchecked, so the title must name a real menu.
QMenu* topMenu(const QMenuBar& bar, const QString& title)
{
    for (QAction* action : bar.actions()) {
        if (action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// Returns the entry itself, not its submenu. Tests ask this action isVisible(), which is the flag
// the cleanup changes; it doesn't depend on the bar being shown on screen.
QAction* topItem(const QMenuBar& bar, const QString& title)
{
    for (QAction* action : bar.actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

// Looks at direct children only; deeper levels need one call for each level.
QMenu* submenu(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// Help is the one entry here that a cleanup hides, which makes its visibility the probe for
// whether a cleanup has run. Setting it visible again makes the bar dirty for another round.
const QString delegateBar = QStringLiteral("ファイル{New, Recent{A}}, 編集{Copy}, Help{Search}");

// The self-check run over an in-memory standard output.
struct Verification {
    // What one call left behind: its return value, the text it printed, and how often it asked to
    // terminate.
    bool ran = false;
    QString out;
    int terminations = 0;
};

// The termination callback just counts, so the test process keeps running. It captures a local by
// reference and therefore has to be called before performMenuVerificationIfRequested() returns.
Verification verify(QMenuBar& bar, const QProcessEnvironment& environment)
{
    Verification result;
    QTextStream out(&result.out);
    result.ran = performMenuVerificationIfRequested(bar, environment, out, [&result] { ++result.terminations; });
    return result;
}

// Starts from an empty environment instead of the system one, so a variable set in the shell that
// runs the tests can't affect the result. The default value is the one that makes the check run.
QProcessEnvironment verificationEnvironment(const QString& value = QStringLiteral("1"))
{
    QProcessEnvironment environment;
    environment.insert(menuVerificationVariable, value);
    return environment;
}

} // namespace

// Each "_data" slot supplies rows for the slot of the same name, which QtTest runs once per row.
// The early tests call the controller's static functions directly, the middle ones drive a
// delegate with simulated time, and the last ones run the self-check with a made-up environment.
class TestApplicationMenuCleanup : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before every test function and every data row. The self-check remembers in
    // process-wide state that it has run and then refuses to run again, so without the reset just
    // the first requesting row would see it work.
    void init() { resetMenuVerificationPerformedForTesting(); }

    // An ampersand marks the following character as a mnemonic and vanishes, while a pair stands
    // for one literal ampersand. Pairs are read from the left: in "&&&Edit" the first two give "&"
    // and the third marks the E, leaving "&Edit". A marker with nothing after it is dropped.
    void displayedTitle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "編集" << "編集";
        QTest::newRow("mnemonic") << "&Help" << "Help";
        QTest::newRow("inner mnemonic") << "He&lp" << "Help";
        QTest::newRow("literal ampersand") << "Emoji && Symbols" << "Emoji & Symbols";
        QTest::newRow("literal then mnemonic") << "&&&Edit" << "&Edit";
        QTest::newRow("trailing marker") << "Edit&" << "Edit";
    }

    void displayedTitle()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QCOMPARE(ApplicationMenuController::displayedTitle(text), title);
    }

    // Titles here are in displayed form, with a single ampersand in "Emoji & Symbols". The rows
    // pin down two kinds of match: "Select All" must be the whole title, so "Select All Cues"
    // stays, whereas "Writing Tools" may sit inside a longer one. Case matters, as "writing tools"
    // shows.
    void isUnneededEditTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("unneeded");
        QTest::newRow("paste and match style") << "Paste and Match Style" << true;
        QTest::newRow("paste and match style ja") << "ペーストしてスタイルを合わせる" << true;
        QTest::newRow("select all") << "Select All" << true;
        QTest::newRow("select all ja") << "すべてを選択" << true;
        QTest::newRow("select all is whole title") << "Select All Cues" << false;
        QTest::newRow("writing tools inside") << "Show Writing Tools" << true;
        QTest::newRow("writing tools case") << "writing tools" << false;
        QTest::newRow("writing tools ja") << "作文ツール" << true;
        QTest::newRow("autofill") << "AutoFill" << true;
        QTest::newRow("autofill ja") << "自動入力" << true;
        QTest::newRow("dictation") << "Start Dictation…" << true;
        QTest::newRow("dictation ja") << "音声入力を開始…" << true;
        QTest::newRow("emoji") << "Emoji & Symbols" << true;
        QTest::newRow("emoji alone") << "Emoji" << false;
        QTest::newRow("emoji ja") << "絵文字と記号" << true;
        QTest::newRow("copy") << "コピー" << false;
    }

    void isUnneededEditTitle()
    {
        QFETCH(QString, title);
        QFETCH(bool, unneeded);
        QCOMPARE(ApplicationMenuController::isUnneededEditTitle(title), unneeded);
    }

    // Unwanted menus are hidden, not removed, so the expected bar still lists them in brackets at
    // their old position. Matching uses the displayed title, so "&Help" counts as Help, but it is
    // exact and case-sensitive: "Helper", "Formats" and "help" stay.
    void cleanupTopLevelMenus_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("expected");
        QTest::newRow("standard menus") << "ファイル{New}, 編集{Copy}, Format{Font}, 表示{Clock}, Window{Zoom}, Help{Search}"
                                        << "ファイル{New}, 編集{Copy}, [Format{Font}], 表示{Clock}, Window{Zoom}, [Help{Search}]";
        QTest::newRow("japanese") << "ファイル{New}, フォーマット{Font}, ヘルプ{Search}"
                                  << "ファイル{New}, [フォーマット{Font}], [ヘルプ{Search}]";
        QTest::newRow("mnemonic") << "&File{New}, &Help{Search}" << "&File{New}, [&Help{Search}]";
        // The rule goes by title alone; an entry without a submenu is hidden as well.
        QTest::newRow("item title") << "ファイル{New}, Help" << "ファイル{New}, [Help]";
        QTest::newRow("similar titles stay") << "Helper{A}, Formats{B}, help{C}" << "Helper{A}, Formats{B}, help{C}";
        QTest::newRow("unwanted submenu inside a menu stays") << "ファイル{Help{Search}}" << "ファイル{Help{Search}}";
    }

    void cleanupTopLevelMenus()
    {
        QFETCH(QString, bar);
        QFETCH(QString, expected);
        const auto menuBar = makeBar(bar);
        ApplicationMenuController::cleanupTopLevelMenus(*menuBar);
        QCOMPARE(shape(*menuBar), expected);
    }

    // Rows combine three steps: hiding unneeded titles, hiding the block from Writing Tools to the
    // emoji entry, and hiding separators that no longer divide anything. Because separators are
    // judged last, a separator can be hidden although its own neighbours in the text were
    // untouched by name.
    void cleanupEditMenu_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("expected");
        QTest::newRow("standard edit menu")
            << "Undo, Redo, -, Cut, Copy, Paste, Paste and Match Style, Delete, Select All, -, Find{Find…, Find Next}, "
               "Speech{Start Speaking}, -, Writing Tools{Proofread}, -, AutoFill{Contacts}, Start Dictation…, "
               "Emoji && Symbols"
            << "Undo, Redo, -, Cut, Copy, Paste, [Paste and Match Style], Delete, [Select All], -, Find{Find…, Find Next}, "
               "Speech{Start Speaking}, [-], [Writing Tools{Proofread}], [-], [AutoFill{Contacts}], [Start Dictation…], "
               "[Emoji && Symbols]";
        // The first separator goes too: every entry after it ends up hidden, so nothing visible
        // remains for it to set apart from the first item.
        QTest::newRow("japanese edit menu")
            << "取り消す, -, ペーストしてスタイルを合わせる, すべてを選択, -, 作文ツール, 自動入力, 音声入力を開始…, 絵文字と記号"
            << "取り消す, [-], [ペーストしてスタイルを合わせる], [すべてを選択], [-], [作文ツール], [自動入力], [音声入力を開始…], "
               "[絵文字と記号]";
        // Everything in the block goes, including Look Up and Share…, whose titles would not be
        // hidden on their own. That leaves one separator on each side of the block with nothing
        // visible between them, so the second is hidden and the first still divides Copy from
        // Paste.
        QTest::newRow("whole block between writing tools and emoji")
            << "Copy, -, Writing Tools, -, Look Up, Share…, Emoji && Symbols, -, Paste"
            << "Copy, -, [Writing Tools], [-], [Look Up], [Share…], [Emoji && Symbols], [-], Paste";
        // The block reaches to the last emoji entry, not the first: Look Up lies between the two
        // and is hidden with them. Paste comes after the last one and stays.
        QTest::newRow("block up to the last emoji entry")
            << "Copy, Writing Tools, Translate, Emoji && Symbols, Look Up, 絵文字と記号, Paste"
            << "Copy, [Writing Tools], [Translate], [Emoji && Symbols], [Look Up], [絵文字と記号], Paste";
        // A block needs the emoji entry below Writing Tools. In this order both are hidden by
        // title alone, and Translate between them survives.
        QTest::newRow("emoji above writing tools is no block")
            << "Copy, Emoji && Symbols, Translate, Writing Tools" << "Copy, [Emoji && Symbols], Translate, [Writing Tools]";
        // The submenu holds Writing Tools but no emoji entry, so no block forms and Look Up stays.
        QTest::newRow("writing tools submenu nested")
            << "Copy, -, Services{Writing Tools{Proofread}, Look Up}"
            << "Copy, -, Services{[Writing Tools{Proofread}], Look Up}";
        QTest::newRow("select all in a submenu")
            << "Copy, Selection{Select All, Select Line}" << "Copy, Selection{[Select All], Select Line}";
        QTest::newRow("deeply nested")
            << "Copy, A{B{C{Start Dictation…, Keep}}}" << "Copy, A{B{C{[Start Dictation…], Keep}}}";
        // The two titles differ in reach: Select All is hidden at any depth, Paste and Match Style
        // only directly in the edit menu.
        QTest::newRow("paste and match style in a submenu stays")
            << "Copy, More{Paste and Match Style, Select All}" << "Copy, More{Paste and Match Style, [Select All]}";
        // Separators are pruned inside submenus as well. The middle one is hidden because Select
        // All, the sole item after it, is hidden; it would have stayed if separators had been
        // judged before titles.
        QTest::newRow("submenu separators")
            << "Copy, Find{-, Find…, -, Select All, -}" << "Copy, Find{[-], Find…, [-], [Select All], [-]}";
        QTest::newRow("separator below the last visible item")
            << "Undo, -, Copy, -, Select All" << "Undo, -, Copy, [-], [Select All]";
        QTest::newRow("separators around hidden items collapse")
            << "Undo, -, Select All, -, Copy" << "Undo, -, [Select All], [-], Copy";
        // Titles are compared in displayed form: "Select &All" reads as "Select All", and "&Emoji
        // && Symbols" as "Emoji & Symbols".
        QTest::newRow("mnemonics")
            << "&Copy, Select &All, -, &Emoji && Symbols" << "&Copy, [Select &All], [-], [&Emoji && Symbols]";
    }

    void cleanupEditMenu()
    {
        QFETCH(QString, menu);
        QFETCH(QString, expected);
        const auto editMenu = makeMenu(menu);
        ApplicationMenuController::cleanupEditMenu(*editMenu);
        QCOMPARE(shape(*editMenu), expected);
    }

    // A separator stays visible if a visible item precedes it, with no other visible separator in
    // between, and a visible item follows somewhere below. Of several in a row the first is kept.
    // Hidden items count as absent, which is why "-, [Paste], -" collapses like "-, -".
    void hideRedundantSeparators_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("expected");
        QTest::newRow("leading") << "-, Cut" << "[-], Cut";
        QTest::newRow("trailing") << "Cut, -" << "Cut, [-]";
        QTest::newRow("doubled") << "Cut, -, -, Copy" << "Cut, -, [-], Copy";
        QTest::newRow("doubled across a hidden item") << "Cut, -, [Paste], -, Copy" << "Cut, -, [Paste], [-], Copy";
        QTest::newRow("below the last visible item") << "Cut, -, Copy, -, [Paste]" << "Cut, -, Copy, [-], [Paste]";
        // The function only ever hides. A separator that was already hidden isn't shown again,
        // even where it would divide two visible items.
        QTest::newRow("hidden stays hidden") << "Cut, [-], Copy" << "Cut, [-], Copy";
        QTest::newRow("only separators") << "-, -" << "[-], [-]";
        QTest::newRow("groups kept") << "Cut, -, Copy, -, Paste" << "Cut, -, Copy, -, Paste";
    }

    void hideRedundantSeparators()
    {
        QFETCH(QString, menu);
        QFETCH(QString, expected);
        const auto plainMenu = makeMenu(menu);
        ApplicationMenuController::hideRedundantSeparators(*plainMenu);
        QCOMPARE(shape(*plainMenu), expected);
    }

    // The report always has the same six lines and no final newline: verdict, top-level titles,
    // edit menu titles, then three lists of problems. Hidden entries are left out, and the verdict
    // is PASS when all three problem lists are empty.
    void verificationReport_data()
    {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("report");
        // A visible separator contributes an empty title, hence the two blanks between the bars in
        // "Undo |  | Copy". The hidden Select All is neither listed nor counted as forbidden.
        QTest::newRow("clean") << "Quorvel Player{About, -, Quit}, ファイル{New}, 編集{Undo, -, Copy, [Select All]}, 表示{Clock}"
                               << "MENU_VERIFY_PASS\nTOP_LEVEL=Quorvel Player | ファイル | 編集 | 表示\nEDIT=Undo |  | Copy\n"
                                  "FORBIDDEN_TOP_LEVEL=\nFORBIDDEN_EDIT=\nDUPLICATE_TOP_LEVEL=";
        // "&Help" is reported as Help and so counts as a second one. The edit menu is flattened
        // depth first, with Find followed by its own items. Hidden entries don't count: the hidden
        // ファイル doesn't make the visible one a duplicate. Forbidden titles repeat for every
        // occurrence, while duplicates are named once each and sorted, so Window comes before 表示
        // although the bar has them the other way round.
        QTest::newRow("dirty")
            << "Help{Search}, 編集{Copy, Select All, Find{Writing Tools, Next}}, 表示{A}, 表示{B}, &Help{C}, Window{D}, "
               "Window{E}, [ヘルプ{F}], [ファイル{G}], ファイル{H}"
            << "MENU_VERIFY_FAIL\nTOP_LEVEL=Help | 編集 | 表示 | 表示 | Help | Window | Window | ファイル\n"
               "EDIT=Copy | Select All | Find | Writing Tools | Next\nFORBIDDEN_TOP_LEVEL=Help | Help\n"
               "FORBIDDEN_EDIT=Select All | Writing Tools\nDUPLICATE_TOP_LEVEL=Help | Window | 表示";
        // There is no edit menu on this bar, which leaves the EDIT line empty and is not a failure
        // in itself; the repeated title is.
        QTest::newRow("duplicates alone fail") << "ファイル{A}, ファイル{B}"
                                               << "MENU_VERIFY_FAIL\nTOP_LEVEL=ファイル | ファイル\nEDIT=\n"
                                                  "FORBIDDEN_TOP_LEVEL=\nFORBIDDEN_EDIT=\nDUPLICATE_TOP_LEVEL=ファイル";
        // Separators on the bar are listed as empty titles. Two of them would look like a repeated
        // title if empty ones were not exempt.
        QTest::newRow("empty titles are no duplicates") << "ファイル{A}, -, -"
                                                         << "MENU_VERIFY_PASS\nTOP_LEVEL=ファイル |  | \nEDIT=\n"
                                                            "FORBIDDEN_TOP_LEVEL=\nFORBIDDEN_EDIT=\nDUPLICATE_TOP_LEVEL=";
        QTest::newRow("first edit menu in bar order") << "Edit{A}, 編集{B}"
                                                       << "MENU_VERIFY_PASS\nTOP_LEVEL=Edit | 編集\nEDIT=A\n"
                                                          "FORBIDDEN_TOP_LEVEL=\nFORBIDDEN_EDIT=\nDUPLICATE_TOP_LEVEL=";
        // The title is in neither known language, so the menu is recognised by an item inside it.
        // That item must count even when hidden, since a cleanup hides it before the report is
        // made.
        QTest::newRow("edit menu known by its hidden paste and match style")
            << "Bearbeiten{Kopieren, [Paste and Match Style]}"
            << "MENU_VERIFY_PASS\nTOP_LEVEL=Bearbeiten\nEDIT=Kopieren\n"
               "FORBIDDEN_TOP_LEVEL=\nFORBIDDEN_EDIT=\nDUPLICATE_TOP_LEVEL=";
        QTest::newRow("empty bar") << "" << "MENU_VERIFY_PASS\nTOP_LEVEL=\nEDIT=\nFORBIDDEN_TOP_LEVEL=\n"
                                            "FORBIDDEN_EDIT=\nDUPLICATE_TOP_LEVEL=";
    }

    void verificationReport()
    {
        QFETCH(QString, bar);
        QFETCH(QString, report);
        // makeBar("") would add one action with an empty title, because the parser reads at least
        // one item. A bar with no actions at all has to be made directly.
        const auto menuBar = bar.isEmpty() ? std::make_unique<QMenuBar>() : makeBar(bar);
        QCOMPARE(ApplicationMenuController::verificationReport(*menuBar), report);
    }

    // Every kind of request leads to one cleanup 0.15 s later; the bar is made dirty silently
    // (a hidden menu shown again adds no item) before the request.
    void cleanupRequests_data()
    {
        // The two rows that expect no cleanup are losing activation and changing the text of an
        // existing item; the insertion rows cover the bar, its menus and nested menus.
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("cleans");
        QTest::newRow("launch") << "launch" << true;
        QTest::newRow("became active") << "active" << true;
        QTest::newRow("became inactive") << "inactive" << false;
        QTest::newRow("item added to the bar") << "bar" << true;
        QTest::newRow("item added to a menu") << "menu" << true;
        QTest::newRow("item added to a submenu") << "submenu" << true;
        QTest::newRow("item added to a menu added later") << "later menu" << true;
        QTest::newRow("item added to a submenu added later") << "later submenu" << true;
        QTest::newRow("item changed") << "changed" << false;
    }

    void cleanupRequests()
    {
        QFETCH(QString, request);
        QFETCH(bool, cleans);
        // Declared in this order so that the delegate is destroyed first, while the bar and
        // scheduler it was given still exist.
        ManualScheduler scheduler;
        const auto bar = makeBar(delegateBar);
        QuorvelApplicationDelegate delegate(*bar, scheduler);
        QAction* help = topItem(*bar, QStringLiteral("Help"));
        QMenu* laterMenu = nullptr;
        // Launching is itself the request in the first row. For the other rows it is part of the
        // setup, and its cleanup must be over before the request under test is made.
        if (request != QStringLiteral("launch")) {
            delegate.applicationDidFinishLaunching();
            // These menus appear after watching has begun, so the later insertion shows that new
            // menus are watched too. Adding them is also a request, which the advance below lets
            // run out.
            if (request.startsWith(QStringLiteral("later"))) {
                laterMenu = bar->addMenu(QStringLiteral("ツール"));
                if (request == QStringLiteral("later submenu"))
                    laterMenu = topMenu(*bar, QStringLiteral("編集"))->addMenu(QStringLiteral("変換"));
            }
            scheduler.advance(1);
            QVERIFY(!help->isVisible());
            help->setVisible(true);
            // Showing Help again must not have scheduled anything; otherwise a cleanup seen later
            // could not be put down to the request.
            QCOMPARE(scheduler.pendingCount(), 0);
        }

        // The activation rows emit the application's signal by hand, so they don't depend on the
        // window system giving the test focus. The last branch is reached only by the "later"
        // rows, for which laterMenu has been set.
        if (request == QStringLiteral("launch"))
            delegate.applicationDidFinishLaunching();
        else if (request == QStringLiteral("active"))
            emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        else if (request == QStringLiteral("inactive"))
            emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        else if (request == QStringLiteral("bar"))
            bar->addAction(QStringLiteral("Extra"));
        else if (request == QStringLiteral("menu"))
            topMenu(*bar, QStringLiteral("ファイル"))->addAction(QStringLiteral("Open"));
        else if (request == QStringLiteral("submenu"))
            submenu(*topMenu(*bar, QStringLiteral("ファイル")), QStringLiteral("Recent"))->addAction(QStringLiteral("B"));
        else if (request == QStringLiteral("changed"))
            topMenu(*bar, QStringLiteral("ファイル"))->actions().first()->setText(QStringLiteral("New…"));
        else
            laterMenu->addAction(QStringLiteral("Item"));

        // The two steps add up to 0.149 and then 0.151 s, one on each side of the 0.15 s delay.
        // Not landing exactly on it keeps floating-point rounding out of the result.
        scheduler.advance(0.149);
        QVERIFY(help->isVisible());
        scheduler.advance(0.002);
        QCOMPARE(help->isVisible(), !cleans);
    }

    void burstOfInsertionsCleansOnceAfterTheLast()
    {
        ManualScheduler scheduler;
        const auto bar = makeBar(delegateBar);
        QuorvelApplicationDelegate delegate(*bar, scheduler);
        delegate.applicationDidFinishLaunching();
        scheduler.advance(1);
        QMenu* file = topMenu(*bar, QStringLiteral("ファイル"));
        QAction* help = topItem(*bar, QStringLiteral("Help"));
        help->setVisible(true);

        // Insertions come 0.1 s apart, closer than the 0.15 s delay, and each one starts the wait
        // again. With a delay counted from the first insertion, Help would be hidden during the
        // second round.
        for (int i = 0; i < 10; ++i) {
            file->addAction(QStringLiteral("Item %1").arg(i));
            scheduler.advance(0.1);
            QVERIFY(help->isVisible());
        }
        // The loop ended 0.1 s after the last insertion, so this brings the wait to 0.149 s and
        // the next step to 0.151 s.
        scheduler.advance(0.049);
        QVERIFY(help->isVisible());
        scheduler.advance(0.002);
        QVERIFY(!help->isVisible());

        // If the earlier insertions had left timers of their own, one of them would hide Help
        // again during these ten seconds.
        help->setVisible(true);
        scheduler.advance(10);
        QVERIFY(help->isVisible());
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    void openingEditMenuCleansItAtOnce_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("expected");
        QTest::newRow("edit menu") << "編集" << "Copy, [-], [Select All]";
        QTest::newRow("other menu") << "ファイル" << "Copy, -, Select All";
    }

    // The clock isn't advanced here, so the delayed launch cleanup can't have run, and a change to
    // the edit menu must come from opening it. popup() returns at once, unlike exec(), which lets
    // the test look while the menu is open.
    void openingEditMenuCleansItAtOnce()
    {
        QFETCH(QString, opened);
        QFETCH(QString, expected);
        ManualScheduler scheduler;
        const auto bar = makeBar(QStringLiteral("ファイル{New}, 編集{Copy, -, Select All}"));
        QuorvelApplicationDelegate delegate(*bar, scheduler);
        delegate.applicationDidFinishLaunching();
        QMenu* menu = topMenu(*bar, opened);
        menu->popup(QPoint(0, 0));
        QCOMPARE(delegate.menuTrackingDepth(), 1);
        QCOMPARE(shape(*topMenu(*bar, QStringLiteral("編集"))), expected);
        menu->hide();
        QCOMPARE(delegate.menuTrackingDepth(), 0);
    }

    // While a menu is open an item added to a menu cleans the edit menu at once and nothing else;
    // an item added to the bar waits for the menus to close.
    void insertionWhileMenuOpen_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("addedTo");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QString>("expectedWhileOpen");
        QTest::addColumn<QString>("expectedAfterClosing");
        QTest::newRow("into the open edit menu")
            << "編集" << "編集" << "Select All" << "ファイル{New, Recent{A}}, 編集{Copy, [Select All]}, [Help{Search}]"
            << "ファイル{New, Recent{A}}, 編集{Copy, [Select All]}, [Help{Search}]";
        // It is the menu receiving the item that matters, not the one that is open.
        QTest::newRow("into the edit menu while another is open")
            << "ファイル" << "編集" << "Select All" << "ファイル{New, Recent{A}}, 編集{Copy, [Select All]}, [Help{Search}]"
            << "ファイル{New, Recent{A}}, 編集{Copy, [Select All]}, [Help{Search}]";
        // The new item has an unneeded title but sits outside the edit menu, where that rule
        // doesn't apply, so it stays even after closing.
        QTest::newRow("into another menu")
            << "ファイル" << "ファイル" << "Select All" << "ファイル{New, Recent{A}, Select All}, 編集{Copy}, [Help{Search}]"
            << "ファイル{New, Recent{A}, Select All}, 編集{Copy}, [Help{Search}]";
        // Format stays visible while the menu is open and is hidden by the full cleanup after it
        // closes. Help is already hidden in all rows, by the launch cleanup.
        QTest::newRow("into the bar")
            << "ファイル" << "bar" << "Format" << "ファイル{New, Recent{A}}, 編集{Copy}, [Help{Search}], Format"
            << "ファイル{New, Recent{A}}, 編集{Copy}, [Help{Search}], [Format]";
    }

    void insertionWhileMenuOpen()
    {
        QFETCH(QString, opened);
        QFETCH(QString, addedTo);
        QFETCH(QString, added);
        QFETCH(QString, expectedWhileOpen);
        QFETCH(QString, expectedAfterClosing);
        ManualScheduler scheduler;
        const auto bar = makeBar(delegateBar);
        QuorvelApplicationDelegate delegate(*bar, scheduler);
        delegate.applicationDidFinishLaunching();
        scheduler.advance(1);
        QMenu* menu = topMenu(*bar, opened);
        menu->popup(QPoint(0, 0));

        if (addedTo == QStringLiteral("bar"))
            bar->addAction(added);
        else
            topMenu(*bar, addedTo)->addAction(added);
        QCOMPARE(shape(*bar), expectedWhileOpen);
        // No timer may be running while a menu is open, not even for the bar row, whose request is
        // remembered instead. Advancing the clock then confirms that time alone changes nothing.
        QCOMPARE(scheduler.pendingCount(), 0);
        scheduler.advance(1);
        QCOMPARE(shape(*bar), expectedWhileOpen);

        menu->hide();
        scheduler.advance(1);
        QCOMPARE(shape(*bar), expectedAfterClosing);
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    // A cleanup asked for while menus are open, or falling due while they are, runs 0.15 s after
    // the last of them closes.
    void cleanupWaitsForTheLastMenuToClose_data()
    {
        // The two rows reach the same state by different routes: one request arrives when menus
        // are already open, the other has its timer started earlier and expiring while they are.
        QTest::addColumn<bool>("requestBeforeOpening");
        QTest::newRow("requested while open") << false;
        QTest::newRow("due while open") << true;
    }

    void cleanupWaitsForTheLastMenuToClose()
    {
        QFETCH(bool, requestBeforeOpening);
        ManualScheduler scheduler;
        const auto bar = makeBar(delegateBar);
        QuorvelApplicationDelegate delegate(*bar, scheduler);
        delegate.applicationDidFinishLaunching();
        scheduler.advance(1);
        QAction* help = topItem(*bar, QStringLiteral("Help"));
        help->setVisible(true);
        QMenu* file = topMenu(*bar, QStringLiteral("ファイル"));
        QMenu* recent = submenu(*file, QStringLiteral("Recent"));

        if (requestBeforeOpening)
            delegate.scheduleMenuCleanup();
        file->popup(QPoint(0, 0));
        // An open submenu counts separately from its parent, giving a depth of 2. Closing just the
        // submenu must therefore still hold the cleanup back.
        recent->popup(QPoint(50, 0));
        QCOMPARE(delegate.menuTrackingDepth(), 2);
        if (!requestBeforeOpening)
            delegate.scheduleMenuCleanup();
        scheduler.advance(1);
        QVERIFY(help->isVisible());
        QVERIFY(delegate.cleanupPendingAfterTracking());

        recent->hide();
        scheduler.advance(1);
        QVERIFY(help->isVisible());
        // Closing the last menu starts a full new delay; the seconds already spent waiting don't
        // shorten it.
        file->hide();
        QCOMPARE(delegate.menuTrackingDepth(), 0);
        scheduler.advance(0.149);
        QVERIFY(help->isVisible());
        scheduler.advance(0.002);
        QVERIFY(!help->isVisible());
        QVERIFY(!delegate.cleanupPendingAfterTracking());
    }

    // A menu already open when watching starts closes uncounted; the count must not go below 0,
    // or the next open menu would not hold back cleanups.
    void closingUncountedMenuKeepsDepthAtZero()
    {
        // The menu is opened before the delegate exists, so its opening goes unseen but its
        // closing is seen. Without a floor the depth would go to -1, the next popup would bring it
        // to 0, and the delegate would take the open menu for a closed one.
        ManualScheduler scheduler;
        const auto bar = makeBar(delegateBar);
        QMenu* file = topMenu(*bar, QStringLiteral("ファイル"));
        file->popup(QPoint(0, 0));
        QuorvelApplicationDelegate delegate(*bar, scheduler);
        delegate.applicationDidFinishLaunching();
        scheduler.advance(1);
        file->hide();
        QCOMPARE(delegate.menuTrackingDepth(), 0);

        file->popup(QPoint(0, 0));
        QCOMPARE(delegate.menuTrackingDepth(), 1);
        delegate.scheduleMenuCleanup();
        // No timer was started, so the open menu was counted and the request held back. The launch
        // cleanup ran out earlier and can't blur this number.
        QCOMPARE(scheduler.pendingCount(), 0);
        file->hide();
    }

    // The delegate is held by pointer so it can be destroyed while the bar and scheduler live on.
    // Its launch cleanup is still waiting at that moment; advancing the clock must not run it
    // against a destroyed object, and Help staying visible shows that it didn't.
    void pendingCleanupDiesWithTheDelegate()
    {
        ManualScheduler scheduler;
        const auto bar = makeBar(delegateBar);
        auto delegate = std::make_unique<QuorvelApplicationDelegate>(*bar, scheduler);
        delegate->applicationDidFinishLaunching();
        delegate.reset();
        scheduler.advance(1);
        QVERIFY(topItem(*bar, QStringLiteral("Help"))->isVisible());
        QCOMPARE(scheduler.pendingCount(), 0);
        // Nobody listens any more.
        bar->addAction(QStringLiteral("Extra"));
        QCOMPARE(scheduler.pendingCount(), 0);
    }

    // The separate "set" column tells a variable that is present but empty from one that is
    // absent. The value is compared exactly, without trimming or reading it as a boolean, so " 1"
    // and "true" are refused.
    void verificationRunsOnlyForOne_data()
    {
        QTest::addColumn<bool>("set");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("runs");
        QTest::newRow("1") << true << "1" << true;
        QTest::newRow("true") << true << "true" << false;
        QTest::newRow("0") << true << "0" << false;
        QTest::newRow("spaced") << true << " 1" << false;
        QTest::newRow("empty") << true << "" << false;
        QTest::newRow("unset") << false << "" << false;
    }

    void verificationRunsOnlyForOne()
    {
        QFETCH(bool, set);
        QFETCH(QString, value);
        QFETCH(bool, runs);
        const auto bar = makeBar(QStringLiteral("ファイル{New}, Help{Search}"));
        const Verification result = verify(*bar, set ? verificationEnvironment(value) : QProcessEnvironment());
        QCOMPARE(result.ran, runs);
        // A refused request must leave no trace: the performed flag stays unset, nothing is
        // printed, nobody is asked to terminate and Help stays visible. An accepted one does all
        // of these together.
        QCOMPARE(menuVerificationPerformed(), runs);
        QCOMPARE(result.terminations, runs ? 1 : 0);
        QCOMPARE(result.out.isEmpty(), !runs);
        QCOMPARE(topItem(*bar, QStringLiteral("Help"))->isVisible(), !runs);
    }

    void verificationCleansPrintsWritesAndTerminates()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("menus.txt"));
        {
            // The inner scope closes the file, and so flushes it, before the self-check writes to
            // the same path.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an older and much longer report that must not survive");
        }
        // After cleanup just Undo is left in the edit menu: the two plain titles and the writing
        // tools block are hidden, and both separators then have nothing visible below them. The
        // report passes because the bar is pruned before it is described.
        const auto bar = makeBar(QStringLiteral(
            "ファイル{New}, 編集{Undo, -, Paste and Match Style, Select All, -, Writing Tools, Emoji && Symbols}, "
            "Help{Search}"));
        QProcessEnvironment environment = verificationEnvironment();
        environment.insert(menuVerificationOutputVariable, path);

        const Verification result = verify(*bar, environment);
        const QString report = QStringLiteral("MENU_VERIFY_PASS\nTOP_LEVEL=ファイル | 編集\nEDIT=Undo\n"
                                              "FORBIDDEN_TOP_LEVEL=\nFORBIDDEN_EDIT=\nDUPLICATE_TOP_LEVEL=");
        QVERIFY(result.ran);
        // Printed output ends with a newline, the file doesn't.
        QCOMPARE(result.out, report + u'\n');
        QCOMPARE(result.terminations, 1);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), report.toUtf8());
        // The report must be the one file listed in the folder, with no temporary file left next
        // to it.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("menus.txt")});

        // The environment still asks for the check, but it runs once per process, so the second
        // call does nothing. init() lifts this for the next test.
        const Verification again = verify(*bar, environment);
        QVERIFY(!again.ran);
        QVERIFY(again.out.isEmpty());
        QCOMPARE(again.terminations, 0);
    }

    // The output path lies in a folder that doesn't exist. The report must still be printed and
    // termination still requested, or a run waiting for the process to end would hang; the missing
    // folder isn't created either.
    void verificationSurvivesAnUnwritableOutput()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const auto bar = makeBar(QStringLiteral("ファイル{New}, Help{Search}"));
        QProcessEnvironment environment = verificationEnvironment();
        environment.insert(menuVerificationOutputVariable, folder.filePath(QStringLiteral("missing/menus.txt")));

        const Verification result = verify(*bar, environment);
        QVERIFY(result.ran);
        QVERIFY(result.out.startsWith(QStringLiteral("MENU_VERIFY_PASS\nTOP_LEVEL=ファイル\n")));
        QCOMPARE(result.terminations, 1);
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("missing/menus.txt"))));
    }

    // An edit menu that fills itself when it is about to show is filled before it is cleaned
    // and described, and a watching delegate sees it close again.
    void verificationFillsALazyEditMenu()
    {
        ManualScheduler scheduler;
        const auto bar = makeBar(QStringLiteral("ファイル{New}"));
        QMenu* edit = bar->addMenu(QStringLiteral("編集"));
        // The menu is empty until it is about to show, and every showing replaces its actions with
        // new, visible ones. Qt calls slots in the order they were connected, so this one runs
        // before any connected to the signal later.
        connect(edit, &QMenu::aboutToShow, edit, [edit] {
            edit->clear();
            edit->addAction(QStringLiteral("Copy"));
            edit->addSeparator();
            edit->addAction(QStringLiteral("Select All"));
        });
        QuorvelApplicationDelegate delegate(*bar, scheduler);
        delegate.applicationDidFinishLaunching();

        // The clock hasn't moved since launch, so the hidden separator and Select All are the work
        // of the self-check itself. Had it described the menu without announcing a showing first,
        // the EDIT line would be empty.
        const Verification result = verify(*bar, verificationEnvironment());
        QCOMPARE(result.out, QStringLiteral("MENU_VERIFY_PASS\nTOP_LEVEL=ファイル | 編集\nEDIT=Copy\nFORBIDDEN_TOP_LEVEL=\n"
                                            "FORBIDDEN_EDIT=\nDUPLICATE_TOP_LEVEL=\n"));
        // The self-check has to announce closing as well as showing. A depth left at 1 would make
        // the delegate hold back later cleanups as if a menu were still open.
        QCOMPARE(delegate.menuTrackingDepth(), 0);
    }
};

// With Qt Widgets in use this macro creates a QApplication, which menus and qGuiApp need. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestApplicationMenuCleanup)
#include "tst_application_menu_cleanup.moc"
