/*
 * Drives a cue keyboard shortcut monitor with synthetic key and mouse events and checks which of
 * them become actions and which go on to the widgets. Most tests build a small project window
 * whose handler appends each action to a list, make it active, set the focus and then send keys. A
 * key press has two possible traces, an entry in that list and a count kept by an event filter on
 * the focused widget, and the tests compare both. Windows have to be shown and active before the
 * focus is set or a key is sent, since the focus and the native window handle depend on it.
 */
#include "CueKeyboardShortcutMonitor.h"

#include "KeyboardShortcutActionID.h"
#include "KeyboardShortcutDefinition.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace quorvel;
using namespace quorvel::ui;

using Actions = QList<KeyboardShortcutActionID>;
// The macro specialises a template of Qt's own, so it has to stand at global scope, outside the
// unnamed namespace. QtTest needs the metatype to keep the value in a data column and fetch it
// again.
Q_DECLARE_METATYPE(KeyboardShortcutActionID)

namespace {

// A physical key as the X11 and Wayland platforms report it: the XKB keycode (evdev + 8)
// beside the Qt key and text of a US layout.
struct Key {
    int qtKey = 0;
    quint32 scanCode = 0;
    // Item views search by the event's text, not by its key code. With an empty text an
    // unswallowed J would leave the list's selection alone, and the checks on the current row
    // would prove nothing.
    QString text;
};

// The evdev code of the space bar is 57, which gives 57 + 8 = 65 here; J is 36 + 8 = 44.
const Key space{Qt::Key_Space, 65, QStringLiteral(" ")};
const Key returnKey{Qt::Key_Return, 36, QStringLiteral("\r")};
const Key escape{Qt::Key_Escape, 9, QStringLiteral("\x1b")};
const Key j{Qt::Key_J, 44, QStringLiteral("j")};
const Key f{Qt::Key_F, 41, QStringLiteral("f")};

// How a key reaches the window: sent to the focus widget, as the platform would after its own
// shortcut check, or handed to the window system layer, which offers it as a shortcut first
// and then delivers it to the window's QWindow.
enum class Delivery { toFocusWidget, throughWindowSystem };

// Asks the window for its focus widget rather than the application, so the answer belongs to the
// given window even when another one is active. With nothing focused the key goes to the top-level
// window itself.
QWidget* keyTarget(QWidget* window)
{
    QWidget* focus = window->window()->focusWidget();
    return focus ? focus : window->window();
}

} // namespace

// Key and Delivery are used as data columns. The unnamed namespace is closed just for these two
// declarations, which must be at global scope, and opened again below.
Q_DECLARE_METATYPE(Key)
Q_DECLARE_METATYPE(Delivery)

namespace {

// Sends a press and its release straight to the focus widget. Both carry the scan code and the
// text, and neither sets a timestamp, so a test about the timing of repeats has to build its own
// events.
void sendKey(QWidget* window, const Key& key, Qt::KeyboardModifiers modifiers = {}, bool autoRepeat = false)
{
    QWidget* target = keyTarget(window);
    QKeyEvent press(QEvent::KeyPress, key.qtKey, modifiers, key.scanCode, 0, 0, key.text, autoRepeat);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key.qtKey, modifiers, key.scanCode, 0, 0, key.text, autoRepeat);
    // The target is looked up again because handling the press may have moved the focus; a release
    // goes to whatever has the focus by then.
    QApplication::sendEvent(keyTarget(window), &release);
}

// The window system path passes on only the Qt key and the modifiers, not the scan code or text of
// the Key. In those rows the monitor has to find the binding without the scan code. The window
// must have been shown, or windowHandle() is null.
void deliverKey(Delivery delivery, QWidget* window, const Key& key, Qt::KeyboardModifiers modifiers)
{
    if (delivery == Delivery::toFocusWidget)
        sendKey(window, key, modifiers);
    else
        QTest::keyClick(window->window()->windowHandle(), Qt::Key(key.qtKey), modifiers);
}

// Counts the key presses that reach a widget (an observer: it lets every event go on).
class KeyPressCounter : public QObject {
public:
    // Filters the watched widget alone, so a press stopped before it gets there is not counted: 0
    // presses means the key was swallowed on the way. A press that the widget ignores is still
    // counted once, because its way up through the parents does not pass this filter again.
    explicit KeyPressCounter(QObject* watched) { watched->installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
};

// Shows a window and makes it the active one, as the window manager would on a click: the
// offscreen platform does not activate a dialog that has a parent by itself.
void showActive(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(QApplication::activeWindow(), window);
}

// The project window as the monitor meets it: a window-wide QAction shortcut (as a menu item
// has), a button, a list that searches as one types, a text field and an empty panel.
struct ProjectWindow {
    // The order of the members matters. The layout is built from central and the action takes the
    // window as its parent, so those two come first. The monitor comes last and is therefore
    // destroyed first, while the window it watches and the list its handler writes to still exist.
    QMainWindow window;
    QWidget* central = new QWidget;
    QVBoxLayout* layout = new QVBoxLayout(central);
    QPushButton* button = new QPushButton(QStringLiteral("button"));
    QListWidget* list = new QListWidget;
    QLineEdit* field = new QLineEdit;
    QWidget* emptyArea = new QWidget;
    QAction* menuAction = new QAction(QStringLiteral("menu item"), &window);
    Actions actions;
    std::unique_ptr<CueKeyboardShortcutMonitor> monitor;

    explicit ProjectWindow(const KeyboardShortcutBindingTable& shortcuts = KeyboardShortcutDefaults::factoryDefaults())
    {
        list->addItems({QStringLiteral("Applause"), QStringLiteral("Jingle"), QStringLiteral("Return")});
        // Starts on "Applause", so a J that gets through to the list's search would move the
        // current row from 0 to 1, "Jingle".
        list->setCurrentRow(0);
        // A plain widget without a layout has no size hint of its own; the minimum size gives the
        // clicks an area to land on.
        emptyArea->setMinimumSize(200, 100);
        layout->addWidget(button);
        layout->addWidget(list);
        layout->addWidget(field);
        layout->addWidget(emptyArea);
        // From here the window owns central and, through the layout, the four widgets, which is
        // why the raw pointers are not deleted anywhere in the struct.
        window.setCentralWidget(central);
        window.addAction(menuAction);
        // The handler captures this, so the struct has to stay where it was built. Its QMainWindow
        // member already rules out copying and moving.
        monitor = std::make_unique<CueKeyboardShortcutMonitor>(
            &window, shortcuts, [this](KeyboardShortcutActionID action) { actions.append(action); });
    }
};

} // namespace

// QtTest runs each slot once for every row that the slot of the same name plus "_data" adds, so
// the two names have to be changed together. A slot without such a partner runs once.
class TestCueKeyboardShortcutMonitor : public QObject {
    Q_OBJECT

private slots:
    void boundKeyActsOnceAndIsSwallowed_data();
    void boundKeyActsOnceAndIsSwallowed();
    void modifiersAndRepeats_data();
    void modifiersAndRepeats();
    void holdingKeyActsOnce_data();
    void holdingKeyActsOnce();
    void keysPassWhileTextIsEdited_data();
    void keysPassWhileTextIsEdited();
    void clickOutsideEndsEditing_data();
    void clickOutsideEndsEditing();
    void keysOfOtherWindowsPass_data();
    void keysOfOtherWindowsPass();
    void destroyedWindowLetsEveryKeyPass();
    void updateTakesNewBindingsAndHandler();
};

void TestCueKeyboardShortcutMonitor::boundKeyActsOnceAndIsSwallowed_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Delivery>("delivery");
    QTest::addColumn<KeyboardShortcutActionID>("action");

    // A data cell must have exactly the type of its column. That is why an empty flag set is named
    // here and a lone Qt::ShiftModifier is wrapped in Qt::KeyboardModifiers below.
    const Qt::KeyboardModifiers none;
    QTest::newRow("Space on a button") << "button" << space << none << Delivery::toFocusWidget
                                       << KeyboardShortcutActionID::togglePlayback;
    QTest::newRow("Space on a list") << "list" << space << none << Delivery::toFocusWidget
                                     << KeyboardShortcutActionID::togglePlayback;
    QTest::newRow("J on a list") << "list" << j << none << Delivery::toFocusWidget
                                 << KeyboardShortcutActionID::nextCueAndPlay;
    QTest::newRow("Return on a list") << "list" << returnKey << none << Delivery::toFocusWidget
                                      << KeyboardShortcutActionID::cueAndStop;
    QTest::newRow("Shift+Return on a button")
        << "button" << returnKey << Qt::KeyboardModifiers(Qt::ShiftModifier) << Delivery::toFocusWidget
        << KeyboardShortcutActionID::cueAndPlay;
    QTest::newRow("Esc with nothing focused") << "none" << escape << none << Delivery::toFocusWidget
                                              << KeyboardShortcutActionID::stop;
    QTest::newRow("Space on a button, from the window system")
        << "button" << space << none << Delivery::throughWindowSystem << KeyboardShortcutActionID::togglePlayback;
    QTest::newRow("J on a list, from the window system")
        << "list" << j << none << Delivery::throughWindowSystem << KeyboardShortcutActionID::nextCueAndPlay;
    QTest::newRow("Esc with nothing focused, from the window system")
        << "none" << escape << none << Delivery::throughWindowSystem << KeyboardShortcutActionID::stop;
}

void TestCueKeyboardShortcutMonitor::boundKeyActsOnceAndIsSwallowed()
{
    QFETCH(QString, focus);
    QFETCH(Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Delivery, delivery);
    QFETCH(KeyboardShortcutActionID, action);

    ProjectWindow project;
    // The menu item gets the same key as the monitor's binding. Both could answer it, and the
    // checks below demand that the monitor does and the menu item does not.
    project.menuAction->setShortcut(QKeySequence(QKeyCombination(modifiers, Qt::Key(key.qtKey))));
    QSignalSpy menuTriggered(project.menuAction, &QAction::triggered);
    QSignalSpy buttonClicked(project.button, &QPushButton::clicked);
    showActive(&project.window);
    if (focus == QLatin1String("button"))
        project.button->setFocus();
    else if (focus == QLatin1String("list"))
        project.list->setFocus();
    else if (QWidget* initialFocus = project.window.focusWidget())
        initialFocus->clearFocus();
    // Taken before the key is sent, so that the last check can also show that the key did not move
    // the focus.
    QWidget* focused = keyTarget(&project.window);
    const KeyPressCounter reached(focused);

    deliverKey(delivery, &project.window, key, modifiers);

    // Comparing the whole list catches a wrong action as well as a second one, for instance if
    // both the shortcut offer and the delivered press were acted on.
    QCOMPARE(project.actions, Actions{action});
    QCOMPARE(reached.presses, 0);
    QCOMPARE(menuTriggered.count(), 0);
    QCOMPARE(buttonClicked.count(), 0);
    QCOMPARE(project.list->currentRow(), 0);
    QCOMPARE(QApplication::focusWidget(), focus == QLatin1String("none") ? nullptr : focused);
}

void TestCueKeyboardShortcutMonitor::modifiersAndRepeats_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<bool>("acts");
    QTest::addColumn<bool>("reachesWidget");

    // The binding is Shift+J. Shift must be there and an added Alt or Ctrl spoils the match, so
    // those presses go on to the button; the keypad flag is not counted as a modifier.
    QTest::newRow("Shift+J") << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << true << false;
    QTest::newRow("J without Shift") << Qt::KeyboardModifiers() << false << false << true;
    QTest::newRow("Shift+Alt+J") << (Qt::ShiftModifier | Qt::AltModifier) << false << false << true;
    QTest::newRow("Ctrl+Shift+J") << (Qt::ShiftModifier | Qt::ControlModifier) << false << false << true;
    QTest::newRow("Shift+J on the keypad flag") << (Qt::ShiftModifier | Qt::KeypadModifier) << false << true << false;
    // A repeat of a bound key does not act again, nor reach a widget as a press of its own.
    QTest::newRow("Shift+J auto-repeat") << Qt::KeyboardModifiers(Qt::ShiftModifier) << true << false << false;
    // Swallowing repeats is limited to bound keys: plain J has no binding in this table, so even
    // its repeat must reach the button.
    QTest::newRow("J auto-repeat, J unbound") << Qt::KeyboardModifiers() << true << false << true;
}

void TestCueKeyboardShortcutMonitor::modifiersAndRepeats()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, autoRepeat);
    QFETCH(bool, acts);
    QFETCH(bool, reachesWidget);

    // The table holds a single action, so every other key is unbound. The 38 in the definition is
    // not the scan code 44 that j is sent with; the two have to be matched by the monitor.
    const KeyboardShortcutBindingTable shiftJ{
        {KeyboardShortcutActions::rawValue(KeyboardShortcutActionID::nextCueAndPlay),
         KeyboardShortcutDefinition(38, QStringLiteral("J"), {KeyboardShortcutDefinition::shift})}};
    ProjectWindow project(shiftJ);
    showActive(&project.window);
    project.button->setFocus();
    const KeyPressCounter reached(project.button);

    sendKey(&project.window, j, modifiers, autoRepeat);

    QCOMPARE(project.actions, acts ? Actions{KeyboardShortcutActionID::nextCueAndPlay} : Actions{});
    // Acting and reaching the widget are separate expectations, not opposites: the repeat of
    // Shift+J does neither.
    QCOMPARE(reached.presses, reachesWidget ? 1 : 0);
}

void TestCueKeyboardShortcutMonitor::holdingKeyActsOnce_data()
{
    QTest::addColumn<Key>("key");
    QTest::addColumn<bool>("onList");
    QTest::addColumn<bool>("flaggedByPlatform");
    QTest::addColumn<KeyboardShortcutActionID>("action");
    // The X11 platform flags a repeat only when the repeated press is already queued when it
    // reads the release; otherwise a repeat looks like a new press at the release's time.
    for (const bool flagged : {true, false}) {
        // Both kinds of repeat must end in the same result, so the flag only changes how the
        // events are built and what the row is called.
        const char* how = flagged ? "flagged repeats" : "X11 release and press pairs";
        // Would press the focused button.
        QTest::addRow("space on a button, %s", how) << space << false << flagged << KeyboardShortcutActionID::togglePlayback;
        // Would reach the list's type-to-select: the selection would move on from "Applause" to
        // "Jingle" while the cue started by the first press plays.
        QTest::addRow("J on a list, %s", how) << j << true << flagged << KeyboardShortcutActionID::nextCueAndPlay;
    }
}

void TestCueKeyboardShortcutMonitor::holdingKeyActsOnce()
{
    QFETCH(Key, key);
    QFETCH(bool, onList);
    QFETCH(bool, flaggedByPlatform);
    QFETCH(KeyboardShortcutActionID, action);

    ProjectWindow project;
    QSignalSpy buttonClicked(project.button, &QPushButton::clicked);
    showActive(&project.window);
    QWidget* focused = onList ? static_cast<QWidget*>(project.list) : project.button;
    focused->setFocus();
    const KeyPressCounter reached(focused);
    // Sets the timestamp explicitly, because in the unflagged rows it is the only thing that tells
    // a repeat from a new press.
    const auto send = [&](QEvent::Type type, quint64 timestamp, bool autoRepeat) {
        QKeyEvent event(type, key.qtKey, {}, key.scanCode, 0, 0, key.text, autoRepeat);
        event.setTimestamp(timestamp);
        QApplication::sendEvent(focused, &event);
    };

    // One long hold: the press at 1000, three release and press pairs at 1500, 1540 and 1580, each
    // pair sharing one timestamp, and the real release at 1600. That makes four presses, of which
    // only the first may act.
    send(QEvent::KeyPress, 1000, false);
    for (const quint64 repeatedAt : {1500, 1540, 1580}) {
        send(QEvent::KeyRelease, repeatedAt, flaggedByPlatform);
        send(QEvent::KeyPress, repeatedAt, flaggedByPlatform);
    }
    send(QEvent::KeyRelease, 1600, false);
    QCOMPARE(project.actions, Actions{action});
    QCOMPARE(reached.presses, 0);
    QCOMPARE(buttonClicked.count(), 0);
    QCOMPARE(project.list->currentRow(), 0);

    // A new press just 1 ms after the release at 1600 has to act again. The monitor may therefore
    // treat only a press at the very time of the release as a repeat; any tolerance of a
    // millisecond or more would lose this one.
    send(QEvent::KeyPress, 1601, false);
    send(QEvent::KeyRelease, 1700, false);
    QCOMPARE(project.actions, Actions({action, action}));
    QCOMPARE(project.list->currentRow(), 0);
}

void TestCueKeyboardShortcutMonitor::keysPassWhileTextIsEdited_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("passes");

    // What counts is whether text can be typed, not the class of the widget: a read-only field and
    // a combo box without an edit field leave the shortcuts working.
    QTest::newRow("line edit") << "line edit" << true;
    QTest::newRow("read-only line edit") << "read-only line edit" << false;
    QTest::newRow("text edit") << "text edit" << true;
    QTest::newRow("read-only text edit") << "read-only text edit" << false;
    QTest::newRow("plain text edit") << "plain text edit" << true;
    QTest::newRow("read-only plain text edit") << "read-only plain text edit" << false;
    QTest::newRow("spin box") << "spin box" << true;
    QTest::newRow("editable combo box") << "editable combo box" << true;
    QTest::newRow("combo box") << "combo box" << false;
}

void TestCueKeyboardShortcutMonitor::keysPassWhileTextIsEdited()
{
    QFETCH(QString, input);
    QFETCH(bool, passes);

    ProjectWindow project;
    QWidget* widget = nullptr;
    // "plain text edit" also ends with "text edit", so its branch has to come before the one for
    // the rich text edit.
    if (input.endsWith(QLatin1String("line edit"))) {
        auto* lineEdit = new QLineEdit;
        lineEdit->setReadOnly(input.startsWith(QLatin1String("read-only")));
        widget = lineEdit;
    } else if (input.endsWith(QLatin1String("plain text edit"))) {
        auto* textEdit = new QPlainTextEdit;
        textEdit->setReadOnly(input.startsWith(QLatin1String("read-only")));
        widget = textEdit;
    } else if (input.endsWith(QLatin1String("text edit"))) {
        auto* textEdit = new QTextEdit;
        textEdit->setReadOnly(input.startsWith(QLatin1String("read-only")));
        widget = textEdit;
    } else if (input == QLatin1String("spin box")) {
        widget = new QSpinBox;
    } else {
        auto* comboBox = new QComboBox;
        comboBox->addItems({QStringLiteral("Applause"), QStringLiteral("Jingle")});
        comboBox->setEditable(input.startsWith(QLatin1String("editable")));
        widget = comboBox;
    }
    project.layout->addWidget(widget);
    showActive(&project.window);
    widget->setFocus();
    // Watches the widget that sendKey will pick, found by the same function, so the count stays
    // right even if an input hands its focus to another widget.
    const KeyPressCounter reached(keyTarget(&project.window));

    sendKey(&project.window, j);
    sendKey(&project.window, space);

    // Both keys are bound by default, so the two outcomes are clear cut: either two actions in
    // this order and no press at the input, or no action and two presses.
    const Actions acted{KeyboardShortcutActionID::nextCueAndPlay, KeyboardShortcutActionID::togglePlayback};
    QCOMPARE(project.actions, passes ? Actions() : acted);
    QCOMPARE(reached.presses, passes ? 2 : 0);
}

void TestCueKeyboardShortcutMonitor::clickOutsideEndsEditing_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("clickOn");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("ends");

    QTest::newRow("left click on an empty area") << "line edit" << "empty area" << Qt::LeftButton << true;
    QTest::newRow("right click on an empty area") << "line edit" << "empty area" << Qt::RightButton << true;
    // Only the left and the right button end the editing; a middle click leaves the focus in the
    // field.
    QTest::newRow("middle click on an empty area") << "line edit" << "empty area" << Qt::MiddleButton << false;
    QTest::newRow("click inside the field") << "line edit" << "editor" << Qt::LeftButton << false;
    QTest::newRow("click on the field's clear button") << "line edit" << "editor's child" << Qt::LeftButton << false;
    QTest::newRow("spin box, click on an empty area") << "spin box" << "empty area" << Qt::LeftButton << true;
    QTest::newRow("spin box, click on its arrows") << "spin box" << "editor's edge" << Qt::LeftButton << false;
}

void TestCueKeyboardShortcutMonitor::clickOutsideEndsEditing()
{
    QFETCH(QString, editor);
    QFETCH(QString, clickOn);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, ends);

    ProjectWindow project;
    QWidget* input = project.field;
    auto* spinBox = new QSpinBox;
    project.layout->addWidget(spinBox);
    if (editor == QLatin1String("spin box"))
        input = spinBox;
    project.field->setClearButtonEnabled(true);
    // The clear button is visible only while the field holds text, and the search for the editor's
    // child below picks a visible one.
    project.field->setText(QStringLiteral("Opening"));
    // Line edit and spin box have no common base class that declares editingFinished(), so the
    // signal is looked up by name on the QWidget pointer.
    QSignalSpy finished(input, SIGNAL(editingFinished()));
    showActive(&project.window);
    input->setFocus();
    QVERIFY(input->hasFocus());

    // A plain QWidget does not accept focus by clicking, so Qt alone would leave the focus in the
    // input. Where editing ends, the monitor has brought it about.
    QWidget* target = project.emptyArea;
    QPoint position = target->rect().center();
    if (clickOn == QLatin1String("editor")) {
        target = input;
        position = input->rect().center();
    } else if (clickOn == QLatin1String("editor's child")) {
        QWidget* clearButton = nullptr;
        for (QWidget* child : input->findChildren<QWidget*>())
            if (child->isVisible())
                clearButton = child;
        QVERIFY(clearButton);
        target = clearButton;
        position = clearButton->rect().center();
    } else if (clickOn == QLatin1String("editor's edge")) {
        target = input;
        // Three pixels in from the top right corner, at the arrows. The click goes to the spin box
        // itself and not to the line edit inside it, and must still count as inside the editor.
        position = QPoint(input->width() - 3, 3);
    }
    QTest::mouseClick(target, button, {}, position);

    QCOMPARE(input->hasFocus(), !ends);
    QCOMPARE(finished.count(), ends ? 1 : 0);
    // Shows what the state of the editing means for shortcuts: once it has ended J starts the next
    // cue, and while it goes on J belongs to the input.
    sendKey(&project.window, j);
    QCOMPARE(project.actions, ends ? Actions{KeyboardShortcutActionID::nextCueAndPlay} : Actions{});
}

void TestCueKeyboardShortcutMonitor::keysOfOtherWindowsPass_data()
{
    QTest::addColumn<bool>("ownedByProjectWindow");
    QTest::newRow("a separate window") << false;
    QTest::newRow("a dialog of the project window") << true;
}

void TestCueKeyboardShortcutMonitor::keysOfOtherWindowsPass()
{
    QFETCH(bool, ownedByProjectWindow);

    ProjectWindow project;
    showActive(&project.window);
    // Declared after the project, so it is destroyed first and leaves its parent's list of
    // children. In the other order the parent would delete an object that lives on the stack.
    QDialog other(ownedByProjectWindow ? &project.window : nullptr);
    auto* otherButton = new QPushButton(QStringLiteral("other"), &other);
    auto* otherAction = new QAction(&other);
    // J is bound in the project's table as well. It has to trigger this window's own action once
    // and leave the project's list empty.
    otherAction->setShortcut(QKeySequence(Qt::Key_J));
    other.addAction(otherAction);
    QSignalSpy otherTriggered(otherAction, &QAction::triggered);
    showActive(&other);
    otherButton->setFocus();

    sendKey(&other, j);
    sendKey(&other, escape);
    QTest::keyClick(other.windowHandle(), Qt::Key_Space);

    QCOMPARE(project.actions, Actions{});
    QCOMPARE(otherTriggered.count(), 1);
}

void TestCueKeyboardShortcutMonitor::destroyedWindowLetsEveryKeyPass()
{
    Actions actions;
    // Held by pointer so that the window can be destroyed while the monitor lives on;
    // ProjectWindow always ends the monitor first.
    auto window = std::make_unique<QMainWindow>();
    const CueKeyboardShortcutMonitor monitor(window.get(), KeyboardShortcutDefaults::factoryDefaults(),
                                             [&](KeyboardShortcutActionID action) { actions.append(action); });
    showActive(window.get());
    window.reset();

    QWidget other;
    auto* button = new QPushButton(&other);
    QSignalSpy clicked(button, &QPushButton::clicked);
    showActive(&other);
    button->setFocus();
    // Space is bound by default, but the window it was bound for is gone. It has to press this
    // button like any other key press, without an action and without the monitor touching the dead
    // window.
    sendKey(&other, space);

    QCOMPARE(actions, Actions{});
    QCOMPARE(clicked.count(), 1);
}

void TestCueKeyboardShortcutMonitor::updateTakesNewBindingsAndHandler()
{
    ProjectWindow project;
    QSignalSpy buttonClicked(project.button, &QPushButton::clicked);
    showActive(&project.window);
    project.button->setFocus();

    KeyboardShortcutBindingTable shortcuts = KeyboardShortcutDefaults::factoryDefaults();
    // Playback moves from Space to F, which leaves Space without a binding. As with the Shift+J
    // table, the number given here, 3, is not the scan code 41 that f is sent with.
    shortcuts[KeyboardShortcutActions::rawValue(KeyboardShortcutActionID::togglePlayback)] =
        KeyboardShortcutDefinition(3, QStringLiteral("F"), {});
    // An action may be missing from the table altogether; it then simply has no key.
    shortcuts.remove(KeyboardShortcutActions::rawValue(KeyboardShortcutActionID::crossfade));
    Actions updated;
    // Replaces the table and the handler on the living monitor. Space must now click the button, F
    // must reach the new list, and the handler from the constructor must not be called again.
    project.monitor->update(shortcuts, [&](KeyboardShortcutActionID action) { updated.append(action); });

    sendKey(&project.window, space);
    sendKey(&project.window, f);

    QCOMPARE(buttonClicked.count(), 1);
    QCOMPARE(updated, Actions{KeyboardShortcutActionID::togglePlayback});
    QCOMPARE(project.actions, Actions{});
}

// The widgets need a QApplication, which this macro creates before it runs the tests. The
// generated moc file is included after the class because the class is defined in a source file and
// not in a header.
QTEST_MAIN(TestCueKeyboardShortcutMonitor)
#include "tst_cue_keyboard_shortcut_monitor.moc"
