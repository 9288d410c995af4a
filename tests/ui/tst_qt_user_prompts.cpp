/*
 * Drives the real Qt dialogs behind QtUserPrompts with mouse and key events and checks both what
 * they show and what they answer. Calls that block until the dialog closes are handled by arming
 * whenModal first; its timer fires inside the dialog's own event loop, acts on the dialog and so
 * lets the call return. The package dialogs are also tested directly through open(), which returns
 * at once and leaves the test to drive them. All tests share one temporary folder that
 * initTestCase fills, and the expected paths and listings depend on its exact contents.
 */
#include "PackageOpenDialog.h"
#include "PackageSaveDialog.h"
#include "QtUserPrompts.h"

#include "PackageFolders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyleFactory>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <functional>

using namespace quorvel::ui;

namespace {

// Acts on the next modal window once it shows, from inside the blocking call that opened it.
void whenModal(std::function<void(QWidget*)> act)
{
    // Must be set up before the blocking call, since nothing after that call runs until the dialog
    // has closed. The timer belongs to the application and polls until a modal window shows, so
    // each use needs one dialog that really opens; otherwise it would act on a later test's
    // dialog.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            // Stopped before acting, because handling the dialog can run the event loop and a
            // second tick would act twice. deleteLater is used because this lambda, with its copy
            // of act, belongs to the timer's connection and is still running.
            poll->stop();
            poll->deleteLater();
            act(modal);
        }
    });
    poll->start(10);
}

// The application's style with the dialog button layout of a given desktop.
class ButtonLayoutStyle : public QProxyStyle {
public:
    // The proxy takes ownership of the Fusion style it wraps, so nothing has to delete it here.
    explicit ButtonLayoutStyle(int layout)
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
        , m_layout(layout)
    {
    }
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        // Replaces this single hint; all others still come from Fusion, so only the order of the
        // buttons differs between the desktops.
        return hint == SH_DialogButtonLayout ? m_layout : QProxyStyle::styleHint(hint, option, widget, data);
    }

private:
    // A QDialogButtonBox::ButtonLayout kept as int, the type styleHint returns.
    int m_layout;
};

// Reads the order from the screen: findChildren follows the object tree, which says nothing about
// where a button stands. The box must already be shown, because in a hidden one no button counts
// as visible and the list comes back empty.
QStringList buttonTextsLeftToRight(const QWidget* box)
{
    QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
    buttons.removeIf([](const QPushButton* button) { return !button->isVisible(); });
    std::sort(buttons.begin(), buttons.end(), [](const QPushButton* a, const QPushButton* b) {
        // Global positions make buttons comparable even when they have different parents.
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    QStringList texts;
    for (const QPushButton* button : buttons)
        texts.append(button->text());
    return texts;
}

// Finds the first button with exactly this text, visible or not, and gives null if there is none.
QPushButton* buttonNamed(const QWidget* box, const QString& text)
{
    for (QPushButton* button : box->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// "fileNameEdit" is the object name inside Qt's own file dialog. A native system dialog has no
// such child, and the result would be null.
QLineEdit* nameField(const QWidget* dialog)
{
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Types into the dialog's name field as the operator does: with the field focused (Qt's dialog
// puts the selected item's name into an unfocused field).
QLineEdit* typeName(QWidget* dialog, const QString& text)
{
    // Makes the dialog the active window at once, without waiting for a window manager, so that
    // setFocus takes effect.
    QApplication::setActiveWindow(dialog);
    QLineEdit* field = nameField(dialog);
    if (!field)
        return nullptr;
    field->setFocus();
    field->setText(text);
    return field;
}

// The dialog's file view in use (a list or a detailed list, as the operator last chose).
QAbstractItemView* shownView(const QWidget* dialog)
{
    // Qt's dialog holds both views and shows one at a time. Before the dialog is shown neither is
    // visible and the result is null.
    QAbstractItemView* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
    QAbstractItemView* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    for (QAbstractItemView* view : {list, details})
        if (view && view->isVisible())
            return view;
    return nullptr;
}

// The row of `path` in the dialog's list once the list has loaded it.
QModelIndex listedIndex(const QAbstractItemView* view, const QString& path)
{
    // Looks only at the direct children of the shown folder and compares full paths, not displayed
    // names. The model fills in the background, so an invalid index can simply mean "not yet" and
    // callers retry.
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row) {
        const QModelIndex index = view->model()->index(row, 0, root);
        if (index.data(QFileSystemModel::FilePathRole).toString() == path)
            return index;
    }
    return {};
}

QStringList listedNames(const QAbstractItemView* view)
{
    QStringList names;
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < view->model()->rowCount(root); ++row)
        names.append(view->model()->index(row, 0, root).data().toString());
    // Sorted so that the result does not depend on the view's own order; expected lists must be
    // written in the same plain, case-sensitive order.
    names.sort();
    return names;
}

} // namespace

class TestQtUserPrompts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void alertAnswersWithTheChosenButton_data();
    void alertAnswersWithTheChosenButton();
    void alertKeepsItsButtonOrderOnEveryDesktop_data();
    void alertKeepsItsButtonOrderOnEveryDesktop();
    void messageHasOneOkButton();
    void openDialogListsFoldersAndPackagesOnly();
    void openDialogActivatesItems_data();
    void openDialogActivatesItems();
    void openDialogTakesTypedPaths_data();
    void openDialogTakesTypedPaths();
    void openDialogNeverShowsAPackageFromInside();
    void saveDialogShowsMessageAndInitialName();
    void saveDialogChoosesAPackageLocation_data();
    void saveDialogChoosesAPackageLocation();
    void panelsAnswerThroughTheModalDialogs_data();
    void panelsAnswerThroughTheModalDialogs();
    void importPanelOffersAudioFilesAndReturnsTheChosen();

private:
    // Gives an absolute path in the shared folder; the name may have several parts, as in
    // "Folder/Inner.qvp". The file need not exist.
    QString pathOf(const QString& name) const { return m_dir.filePath(name); }

    // Lives as long as the test object and is removed from the disk with it. A test that left a
    // new folder or package here would change the listing another test compares whole.
    QTemporaryDir m_dir;
};

// Runs once before the other tests and their data functions; if a check fails here, Qt Test skips
// the rest.
void TestQtUserPrompts::initTestCase()
{
    // Qt's file dialog keeps its state in the user's settings; tests keep theirs apart.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    QVERIFY(makePackageFolders(m_dir.path()));
}

// "click N" presses the button with index N, and the other gestures use the keyboard or close the
// window. Return answers 0, while Escape and closing answer 1, the index of "キャンセル".
void TestQtUserPrompts::alertAnswersWithTheChosenButton_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("answer");
    QTest::newRow("first button") << "click 0" << 0;
    QTest::newRow("second button") << "click 1" << 1;
    QTest::newRow("third button") << "click 2" << 2;
    QTest::newRow("Return takes the first") << "Return" << 0;
    QTest::newRow("Escape cancels") << "Escape" << 1;
    QTest::newRow("closing cancels") << "close" << 1;
}

void TestQtUserPrompts::alertAnswersWithTheChosenButton()
{
    QFETCH(QString, gesture);
    QFETCH(int, answer);
    const QStringList labels{QStringLiteral("保存して閉じる"), QStringLiteral("キャンセル"),
                             QStringLiteral("保存せずに閉じる")};
    // Filled in while the box is open and compared after runAlert returns. A check failing inside
    // the lambda would only leave the lambda, and the box would stay open with the test blocked
    // behind it.
    QStringList shownButtons;
    bool shownTexts = false;
    whenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // Closes any other kind of modal window so that the blocking call can still end; the
        // comparisons afterwards then report the failure.
        if (!box)
            return modal->close();
        shownButtons = buttonTextsLeftToRight(box);
        shownTexts = box->text() == QStringLiteral("変更を保存しますか？")
            && box->informativeText() == QStringLiteral("保存しない場合、変更内容は失われます。");
        // "click " is six characters long, so "click 2" gives 2 and presses "保存せずに閉じる".
        if (gesture.startsWith(QStringLiteral("click ")))
            buttonNamed(box, labels[gesture.mid(6).toInt()])->click();
        else if (gesture == QStringLiteral("close"))
            box->close();
        else
            QTest::keyClick(box, gesture == QStringLiteral("Return") ? Qt::Key_Return : Qt::Key_Escape);
        // close() returns bool, so every return in this lambda has to be bool too; whenModal's
        // std::function discards the value.
        return true;
    });
    QtUserPrompts prompts(m_dir.path());
    // The last value, 1, is the index that Escape and closing must answer. It differs from the 0
    // that Return gives, so the two cannot be confused.
    const int chosen = prompts.runAlert(
        {QStringLiteral("変更を保存しますか？"), QStringLiteral("保存しない場合、変更内容は失われます。"), labels, 1});
    QCOMPARE(chosen, answer);
    QCOMPARE(shownButtons, labels);
    QVERIFY(shownTexts);
}

void TestQtUserPrompts::alertKeepsItsButtonOrderOnEveryDesktop_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QStringList>("buttons");
    const QStringList unsaved{QStringLiteral("保存して閉じる"), QStringLiteral("キャンセル"),
                              QStringLiteral("保存せずに閉じる")};
    const QStringList stop{QStringLiteral("キャンセル"), QStringLiteral("停止して続ける")};
    // The layouts order button roles differently, which is what would move the buttons if the
    // alert relied on them.
    const std::pair<const char*, QDialogButtonBox::ButtonLayout> desktops[] = {
        {"GNOME", QDialogButtonBox::GnomeLayout},
        {"KDE", QDialogButtonBox::KdeLayout},
        {"Windows", QDialogButtonBox::WinLayout},
        {"macOS", QDialogButtonBox::MacLayout},
        {"Android", QDialogButtonBox::AndroidLayout},
    };
    // Two alerts on five layouts make ten rows, one alert with three buttons and one with two.
    for (const auto& [desktop, layout] : desktops) {
        QTest::addRow("%s, unsaved changes", desktop) << int(layout) << unsaved;
        QTest::addRow("%s, stop playback", desktop) << int(layout) << stop;
    }
}

// The buttons stand left to right in the order given, whatever order the desktop's button
// layout gives the roles, and each still answers with its own number.
void TestQtUserPrompts::alertKeepsItsButtonOrderOnEveryDesktop()
{
    QFETCH(int, layout);
    QFETCH(QStringList, buttons);
    // Remembers the name and not the pointer, because setStyle deletes the application's previous
    // style.
    const QString originalStyle = QApplication::style()->name();
    QApplication::setStyle(new ButtonLayoutStyle(layout));
    // Restores the style even when a check below returns early; otherwise the tests that follow
    // would run with this row's layout.
    const auto restoreStyle = qScopeGuard([&] { QApplication::setStyle(originalStyle); });
    // Confirms that the replaced hint is in force, since otherwise every row would test the same
    // layout and pass without meaning anything.
    QCOMPARE(QApplication::style()->styleHint(QStyle::SH_DialogButtonLayout), layout);

    QStringList shownButtons;
    whenModal([&](QWidget* modal) {
        shownButtons = buttonTextsLeftToRight(modal);
        // Presses the last button, index 2 of three or 1 of two. The alert is given 0 as its
        // cancel index, so an answer that came from cancelling would not match.
        buttonNamed(modal, buttons.last())->click();
    });
    QtUserPrompts prompts(m_dir.path());
    const int chosen = prompts.runAlert({QStringLiteral("確認"), QString(), buttons, 0});
    QCOMPARE(shownButtons, buttons);
    QCOMPARE(chosen, int(buttons.size()) - 1);
}

void TestQtUserPrompts::messageHasOneOkButton()
{
    QStringList shownButtons;
    QString shownText;
    whenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // The texts are read before Escape is sent, because that key closes the box.
        shownButtons = buttonTextsLeftToRight(modal);
        // Joins title and message with a bar so that one comparison covers both. Any other kind of
        // window leaves the text empty and fails it.
        shownText = box ? box->text() + QLatin1Char('|') + box->informativeText() : QString();
        // Escape has to close the message even though its only button is "OK"; if it did not,
        // showMessage would never return.
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    QtUserPrompts prompts(m_dir.path());
    prompts.showMessage(QStringLiteral("保存できません"), QStringLiteral("保存先の空き容量とアクセス権を確認してください。"));
    QCOMPARE(shownButtons, QStringList{QStringLiteral("OK")});
    QCOMPARE(shownText, QStringLiteral("保存できません|保存先の空き容量とアクセス権を確認してください。"));
}

void TestQtUserPrompts::openDialogListsFoldersAndPackagesOnly()
{
    PackageOpenDialog dialog(nullptr, QStringLiteral("プロジェクトを開く"), m_dir.path());
    // Shows the dialog without blocking, so the test goes on while it is open. The view must be
    // looked up afterwards, since shownView only returns a visible one.
    dialog.open();
    const QAbstractItemView* view = shownView(&dialog);
    QVERIFY(view);
    // Compared whole, so a plain file such as notes.txt or fake.qvp in the list would fail it.
    // "LOUD.QVP" stands before "LinkToShow" because a capital O sorts before a small i.
    const QStringList expected{QStringLiteral("Folder"), QStringLiteral("LOUD.QVP"), QStringLiteral("LinkToShow"),
                               QStringLiteral("Mixed.Qvp"), QStringLiteral("Show.qvp")};
    QTRY_COMPARE(listedNames(view), expected);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("プロジェクトを開く"));
    QVERIFY(buttonNamed(&dialog, QStringLiteral("開く")));
    QVERIFY(buttonNamed(&dialog, QStringLiteral("キャンセル")));
}

// An empty chosen path means that the dialog must stay open without an answer; shown is the folder
// it must be in afterwards.
void TestQtUserPrompts::openDialogActivatesItems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("shown");
    QTest::newRow("package") << "Show.qvp" << pathOf("Show.qvp") << m_dir.path();
    QTest::newRow("package in upper case") << "LOUD.QVP" << pathOf("LOUD.QVP") << m_dir.path();
    // The answer is the package the link points to, not the path of the link.
    QTest::newRow("link to a package") << "LinkToShow" << pathOf("Show.qvp") << m_dir.path();
    QTest::newRow("ordinary folder is entered") << "Folder" << QString() << pathOf("Folder");
}

// A double-click on a package chooses it and closes the dialog; on a folder it shows the folder.
void TestQtUserPrompts::openDialogActivatesItems()
{
    QFETCH(QString, item);
    QFETCH(QString, chosen);
    QFETCH(QString, shown);
    PackageOpenDialog dialog(nullptr, QStringLiteral("プロジェクトを開く"), m_dir.path());
    dialog.open();
    QAbstractItemView* view = shownView(&dialog);
    QVERIFY(view);
    // The folder loads in the background, so the test waits for the row and only then takes the
    // index it will click.
    QTRY_VERIFY(listedIndex(view, pathOf(item)).isValid());
    const QModelIndex index = listedIndex(view, pathOf(item));
    // Brings the row into the viewport; the centre of a row scrolled out of sight could not be
    // clicked.
    view->scrollTo(index);
    const QPoint center = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, center);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, center);

    // The chosen path decides all the checks. "Show.qvp" gives an accepted, closed dialog still in
    // the starting folder; "Folder" gives no path, a dialog that is still open, and the entered
    // folder as its directory.
    QCOMPARE(dialog.chosenPackage(), chosen);
    QCOMPARE(dialog.result() == QDialog::Accepted, !chosen.isEmpty());
    QCOMPARE(dialog.isVisible(), chosen.isEmpty());
    QCOMPARE(dialog.directory().absolutePath(), shown);
}

void TestQtUserPrompts::openDialogTakesTypedPaths_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("shown");
    QTest::newRow("absolute package") << pathOf("Show.qvp") << pathOf("Show.qvp") << m_dir.path();
    QTest::newRow("relative package in mixed case") << "Mixed.Qvp" << pathOf("Mixed.Qvp") << m_dir.path();
    // The slash at the end is dropped from the answer, and a package deeper down can be chosen
    // without the dialog moving to its folder.
    QTest::newRow("package with a trailing slash") << "Folder/Inner.qvp/" << pathOf("Folder/Inner.qvp")
                                                   << m_dir.path();
    QTest::newRow("folder is entered") << "Folder" << QString() << pathOf("Folder");
    QTest::newRow("plain file is refused") << "notes.txt" << QString() << m_dir.path();
    // The ending alone does not make a package: fake.qvp is a file, and only a folder is accepted.
    QTest::newRow("plain file named like a package is refused") << pathOf("fake.qvp") << QString() << m_dir.path();
    // A package counts as one item, so its inner folders can be neither chosen nor entered by
    // typing.
    QTest::newRow("folder inside a package is refused") << "Show.qvp/Audio" << QString() << m_dir.path();
    QTest::newRow("missing package is refused") << "Gone.qvp" << QString() << m_dir.path();
}

// The name field takes a path, absolute or relative to the shown folder; Return answers it.
void TestQtUserPrompts::openDialogTakesTypedPaths()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QFETCH(QString, shown);
    PackageOpenDialog dialog(nullptr, QStringLiteral("プロジェクトを開く"), m_dir.path());
    dialog.open();
    QLineEdit* field = typeName(&dialog, typed);
    QVERIFY(field && field->hasFocus());
    QTest::keyClick(field, Qt::Key_Return);
    // Qt's dialog disables its button for what is no folder; the dialog refuses it all the same.
    dialog.accept();

    // Where Return has already answered, the extra accept() must change nothing: the chosen path
    // stays the same, and a folder just entered is still the one shown.
    QCOMPARE(dialog.chosenPackage(), chosen);
    QCOMPARE(dialog.isVisible(), chosen.isEmpty());
    QCOMPARE(dialog.directory().absolutePath(), shown);
}

void TestQtUserPrompts::openDialogNeverShowsAPackageFromInside()
{
    // Started two levels down, inside Show.qvp, the dialog has to climb to the folder that holds
    // the package, and this is already true before it opens.
    PackageOpenDialog dialog(nullptr, QStringLiteral("プロジェクトを開く"), pathOf("Show.qvp/Audio"));
    QCOMPARE(dialog.directory().absolutePath(), m_dir.path());
    dialog.open();
    // Entering a package by code while the dialog is open leads back to the folder around it. The
    // check is retried because the step back may come after the change of folder.
    dialog.setDirectory(pathOf("Folder/Inner.qvp"));
    QTRY_COMPARE(dialog.directory().absolutePath(), pathOf("Folder"));
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.chosenPackage().isEmpty());
}

void TestQtUserPrompts::saveDialogShowsMessageAndInitialName()
{
    const QString message = QStringLiteral("プロジェクトと音源をまとめて保存する場所を選択します。");
    PackageSaveDialog dialog(nullptr, QStringLiteral("新規プロジェクト"), message,
                             QStringLiteral("新規プロジェクト.qvp"), m_dir.path());
    dialog.open();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("新規プロジェクト"));
    QCOMPARE(nameField(&dialog)->text(), QStringLiteral("新規プロジェクト.qvp"));
    // The message label is found by its text, as the test knows no object name for it, and it must
    // be visible and not merely present.
    const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
    QVERIFY(std::any_of(labels.cbegin(), labels.cend(),
                        [&](const QLabel* label) { return label->text() == message && label->isVisible(); }));
    QVERIFY(buttonNamed(&dialog, QStringLiteral("保存")));
    QVERIFY(buttonNamed(&dialog, QStringLiteral("キャンセル")));
}

// An empty reply means that no question is expected. Cancelling the question, entering a folder
// and a refused path all leave chosen empty, with the dialog still open.
void TestQtUserPrompts::saveDialogChoosesAPackageLocation_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reply");  // to the question whether to replace what exists
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("shown");
    QTest::newRow("name gets the extension") << "New" << "" << pathOf("New.qvp") << m_dir.path();
    QTest::newRow("extension in any case kept") << "New.QVP" << "" << pathOf("New.QVP") << m_dir.path();
    // The ending is added, not exchanged: "New.v2" becomes "New.v2.qvp", and ".v2" stays part of
    // the name.
    QTest::newRow("other extension kept before it") << "New.v2" << "" << pathOf("New.v2.qvp") << m_dir.path();
    QTest::newRow("existing package replaced when confirmed")
        << "Show" << QStringLiteral("置き換える") << pathOf("Show.qvp") << m_dir.path();
    QTest::newRow("existing package kept when cancelled")
        << "Show.qvp" << QStringLiteral("キャンセル") << QString() << m_dir.path();
    QTest::newRow("folder is entered") << "Folder" << "" << QString() << pathOf("Folder");
    QTest::newRow("inside a package is refused") << "Show.qvp/Audio/New" << "" << QString() << m_dir.path();
}

void TestQtUserPrompts::saveDialogChoosesAPackageLocation()
{
    QFETCH(QString, typed);
    QFETCH(QString, reply);
    QFETCH(QString, chosen);
    QFETCH(QString, shown);
    PackageSaveDialog dialog(nullptr, QStringLiteral("プロジェクトを別名で保存"),
                             QStringLiteral("すべてのプレイリストと使用中の音源をコピーします。"),
                             QStringLiteral("Show.qvp"), m_dir.path());
    dialog.open();
    QLineEdit* field = typeName(&dialog, typed);
    QVERIFY(field && field->hasFocus());
    // Skips the check for one row, "Folder", because Qt's dialog relabels its button while the
    // name is that of an existing folder. Show.qvp is a folder on disk too, but there the button
    // must still say "保存".
    if (!QFileInfo(pathOf(typed)).isDir() || typed.endsWith(QStringLiteral(".qvp")))
        QVERIFY(buttonNamed(&dialog, QStringLiteral("保存")));
    QTest::keyClick(field, Qt::Key_Return);
    if (!reply.isEmpty()) {
        // The question is a child of the dialog and must be shown without blocking: if it ran its
        // own loop, keyClick would not return and this line would never be reached.
        QMessageBox* question = dialog.findChild<QMessageBox*>();
        QVERIFY(question && question->isVisible());
        // Holds for the typed name "Show" as well, so the ending is added before the dialog looks
        // for an existing package and asks.
        QVERIFY(question->text().contains(QStringLiteral("Show.qvp")));
        QCOMPARE(buttonTextsLeftToRight(question), (QStringList{QStringLiteral("キャンセル"), QStringLiteral("置き換える")}));
        // Confirming gives the path and closes the save dialog, while cancelling closes only the
        // question and leaves the operator in the save dialog.
        buttonNamed(question, reply)->click();
    }

    QCOMPARE(dialog.chosenLocation(), chosen);
    QCOMPARE(dialog.isVisible(), chosen.isEmpty());
    QCOMPARE(dialog.directory().absolutePath(), shown);
}

void TestQtUserPrompts::panelsAnswerThroughTheModalDialogs_data()
{
    QTest::addColumn<bool>("saving");
    QTest::addColumn<QString>("typed");  // empty: cancel
    QTest::addColumn<QString>("answer");
    QTest::newRow("open") << false << "Show.qvp" << pathOf("Show.qvp");
    QTest::newRow("open cancelled") << false << "" << "";
    QTest::newRow("save") << true << "Other" << pathOf("Other.qvp");
    QTest::newRow("save cancelled") << true << "" << "";
}

void TestQtUserPrompts::panelsAnswerThroughTheModalDialogs()
{
    QFETCH(bool, saving);
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    bool applicationModal = false;
    whenModal([&](QWidget* modal) {
        // Read while the dialog is open, and checked after the call has returned along with the
        // answer.
        applicationModal = modal->windowModality() == Qt::ApplicationModal;
        // Empty text stands for cancelling: Escape must end the panel without a result.
        if (typed.isEmpty()) {
            QTest::keyClick(modal, Qt::Key_Escape);
            return;
        }
        QTest::keyClick(typeName(modal, typed), Qt::Key_Return);
    });
    QtUserPrompts prompts(m_dir.path());
    // Both panels return an optional path, so one set of checks serves opening and saving.
    const std::optional<QString> result = saving
        ? prompts.runPackageSavePanel({QStringLiteral("新規プロジェクト"), QStringLiteral("保存する場所"),
                                       QStringLiteral("新規プロジェクト.qvp")})
        : prompts.runPackageOpenPanel(QStringLiteral("プロジェクトを開く"));
    QCOMPARE(result.value_or(QString()), answer);
    // The comparison above cannot tell a missing result from an empty string; this one requires a
    // cancelled panel to give no value at all.
    QCOMPARE(result.has_value(), !answer.isEmpty());
    QVERIFY(applicationModal);
}

void TestQtUserPrompts::importPanelOffersAudioFilesAndReturnsTheChosen()
{
    QStringList filters;
    bool messageShown = false;
    QString title;
    whenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return modal->close();
        filters = dialog->nameFilters();
        title = dialog->windowTitle();
        // Gathers over all labels, because the dialog has others and the message may be any one of
        // them.
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            messageShown |= label->isVisible() && label->text() == QStringLiteral("プレイリストに追加する音源を選択します。");
        // Qt's dialog takes several files as quoted names separated by spaces, relative to the
        // shown folder.
        QTest::keyClick(typeName(dialog, QStringLiteral("\"b.wav\" \"a.flac\"")), Qt::Key_Return);
        return true;
    });
    QtUserPrompts prompts(m_dir.path());
    QStringList files = prompts.runImportPanel(
        {QStringLiteral("オーディオをインポート"), QStringLiteral("プレイリストに追加する音源を選択します。")});
    // The names were typed with b.wav first; sorting makes the comparison independent of the order
    // in which the panel returns them.
    files.sort();
    QCOMPARE(files, (QStringList{pathOf("a.flac"), pathOf("b.wav")}));
    QCOMPARE(title, QStringLiteral("オーディオをインポート"));
    QVERIFY(messageShown);
    QCOMPARE(filters.size(), 2);
    // Splitting at spaces and brackets leaves each pattern as a piece of its own, so contains()
    // needs an exact match and a longer pattern cannot stand in for a shorter one.
    for (const char* pattern : {"*.wav", "*.aiff", "*.flac", "*.mp3", "*.aac", "*.m4a", "*.ogg", "*.opus"})
        QVERIFY2(filters.first().split(QRegularExpression(QStringLiteral("[ ()]"))).contains(QLatin1String(pattern)),
                 pattern);
    QCOMPARE(filters.last(), QStringLiteral("すべてのファイル (*)"));
}

// Creates the QApplication that the dialogs need and that whenModal uses as the owner of its
// timers.
QTEST_MAIN(TestQtUserPrompts)
#include "tst_qt_user_prompts.moc"
