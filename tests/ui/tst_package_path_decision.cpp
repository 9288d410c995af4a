/*
 * Checks what a typed path leads to when opening or saving: an action, a full path and, if it is
 * refused, a reason. One fixture folder is filled in initTestCase and shared by the three tests.
 * The _data slots write paths with placeholders, and the test slots expand them just before the
 * call, since the folder's real name is known only at run time. Input and expected path go through
 * the same expansion.
 */
#include "PackagePathDecision.h"

#include "PackageFolders.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using quorvel::ui::PackagePathDecision;
using Action = PackagePathDecision::Action;
using Refusal = PackagePathDecision::Refusal;

// QTest's tables hold their cells by meta type, so the two enums are declared for addColumn and
// QFETCH to carry them.
Q_DECLARE_METATYPE(PackagePathDecision::Action)
Q_DECLARE_METATYPE(PackagePathDecision::Refusal)

class TestPackagePathDecision : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void opening_data();
    void opening();
    void saving_data();
    void saving();
    void browsableFolder_data();
    void browsableFolder();

private:
    // "{T}" stands for the fixture folder, "{HOME}" for the home folder.
    QString expanded(const QString& text) const;
    void addColumns();

    // Created with the test object and deleted with it. The saving rows New and New/ both expect
    // New.qvp to be free, so a test that wrote that package here would turn later rows into
    // confirmReplacing.
    QTemporaryDir m_dir;
};

void TestPackagePathDecision::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(makePackageFolders(m_dir.path()));
}

QString TestPackagePathDecision::expanded(const QString& text) const
{
    // A name without a placeholder comes back unchanged, so a relative name still reaches the
    // decision as relative. In a folder /tmp/a, "{T}/Show.qvp" becomes "/tmp/a/Show.qvp".
    QString result = text;
    result.replace(QStringLiteral("{T}"), m_dir.path());
    result.replace(QStringLiteral("{HOME}"), QDir::homePath());
    return result;
}

void TestPackagePathDecision::addColumns()
{
    // The row lambdas stream their cells in this order and with these types; QTest asserts on a
    // cell whose type differs from its column.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Refusal>("refusal");
}

void TestPackagePathDecision::opening_data()
{
    addColumns();
    const auto row = [](const char* name, const char* typed, Action action, const char* path,
                        Refusal refusal = Refusal::none) {
        QTest::newRow(name) << QString::fromUtf8(typed) << action << QString::fromUtf8(path) << refusal;
    };
    row("package", "Show.qvp", Action::choose, "{T}/Show.qvp");
    row("package in upper case", "LOUD.QVP", Action::choose, "{T}/LOUD.QVP");
    row("package in mixed case", "Mixed.Qvp", Action::choose, "{T}/Mixed.Qvp");
    row("absolute package", "{T}/Show.qvp", Action::choose, "{T}/Show.qvp");
    row("package with a trailing slash", "Show.qvp/", Action::choose, "{T}/Show.qvp");
    row("package in a folder", "Folder/Inner.qvp", Action::choose, "{T}/Folder/Inner.qvp");
    // A link is followed, and the package itself is the answer. When the path goes on below the
    // link, as in the refused LinkToShow/Audio row, the link's own spelling stays.
    row("link to a package", "LinkToShow", Action::choose, "{T}/Show.qvp");
    row("folder", "Folder", Action::enterFolder, "{T}/Folder");
    row("folder with a trailing slash", "{T}/Folder/", Action::enterFolder, "{T}/Folder");
    row("parent folder", "Folder/..", Action::enterFolder, "{T}");
    row("home", "~", Action::enterFolder, "{HOME}");
    row("plain file", "notes.txt", Action::refuse, "{T}/notes.txt", Refusal::notAPackage);
    row("plain file named like a package", "fake.qvp", Action::refuse, "{T}/fake.qvp", Refusal::notAPackage);
    row("missing", "Gone.qvp", Action::refuse, "{T}/Gone.qvp", Refusal::missing);
    // Audio is a folder, yet it is refused and not entered: lying inside a package outweighs what
    // the path is.
    row("folder inside a package", "Show.qvp/Audio", Action::refuse, "{T}/Show.qvp/Audio", Refusal::insidePackage);
    row("file inside a package", "{T}/Show.qvp/Project.json", Action::refuse, "{T}/Show.qvp/Project.json",
        Refusal::insidePackage);
    row("through a link into a package", "LinkToShow/Audio", Action::refuse, "{T}/LinkToShow/Audio",
        Refusal::insidePackage);
    // An empty name is not resolved against the base folder, which would enter {T}; the path stays
    // empty too.
    row("nothing", "", Action::refuse, "", Refusal::emptyName);
}

void TestPackagePathDecision::opening()
{
    QFETCH(QString, typed);
    QFETCH(Action, action);
    QFETCH(QString, path);
    QFETCH(Refusal, refusal);
    const PackagePathDecision decision = PackagePathDecision::forOpening(expanded(typed), m_dir.path());
    QCOMPARE(decision.action, action);
    QCOMPARE(decision.path, expanded(path));
    QCOMPARE(decision.refusal, refusal);
}

void TestPackagePathDecision::saving_data()
{
    addColumns();
    const auto row = [](const char* name, const char* typed, Action action, const char* path,
                        Refusal refusal = Refusal::none) {
        QTest::newRow(name) << QString::fromUtf8(typed) << action << QString::fromUtf8(path) << refusal;
    };
    row("name gets the extension", "New", Action::choose, "{T}/New.qvp");
    row("extension in any case kept", "New.QVP", Action::choose, "{T}/New.QVP");
    // The v2 is not taken for the extension, so New.v2 becomes New.v2.qvp, while New.QVP above is
    // left alone because case is ignored.
    row("other extension kept before it", "New.v2", Action::choose, "{T}/New.v2.qvp");
    row("Japanese name", "新規プロジェクト.qvp", Action::choose, "{T}/新規プロジェクト.qvp");
    row("trailing slash", "New/", Action::choose, "{T}/New.qvp");
    row("into a folder", "Folder/New", Action::choose, "{T}/Folder/New.qvp");
    row("absolute", "{T}/Folder/New.qvp", Action::choose, "{T}/Folder/New.qvp");
    row("existing package", "Show.qvp", Action::confirmReplacing, "{T}/Show.qvp");
    // Existence is judged by the name with its extension, so Show finds Show.qvp. A name that
    // already leads somewhere as typed is taken as it is: LinkToShow goes to its target and Folder
    // is entered.
    row("existing package named without extension", "Show", Action::confirmReplacing, "{T}/Show.qvp");
    row("existing file of the package's name", "fake", Action::confirmReplacing, "{T}/fake.qvp");
    row("link to a package", "LinkToShow", Action::confirmReplacing, "{T}/Show.qvp");
    row("folder is entered", "Folder", Action::enterFolder, "{T}/Folder");
    row("inside a package", "Show.qvp/Audio/New", Action::refuse, "{T}/Show.qvp/Audio/New.qvp",
        Refusal::insidePackage);
    row("folder inside a package", "Show.qvp/Audio", Action::refuse, "{T}/Show.qvp/Audio", Refusal::insidePackage);
    row("nothing", "", Action::refuse, "", Refusal::emptyName);
}

void TestPackagePathDecision::saving()
{
    QFETCH(QString, typed);
    QFETCH(Action, action);
    QFETCH(QString, path);
    QFETCH(Refusal, refusal);
    const PackagePathDecision decision = PackagePathDecision::forSaving(expanded(typed), m_dir.path());
    QCOMPARE(decision.action, action);
    QCOMPARE(decision.path, expanded(path));
    QCOMPARE(decision.refusal, refusal);
}

void TestPackagePathDecision::browsableFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("browsable");
    QTest::newRow("ordinary folder") << "{T}/Folder" << "{T}/Folder";
    // A package counts as a file here, so the answer is the folder holding it. From Show.qvp/Audio
    // that means leaving the whole package, not going up one level to Show.qvp.
    QTest::newRow("package") << "{T}/Folder/Inner.qvp" << "{T}/Folder";
    QTest::newRow("deep inside a package") << "{T}/Show.qvp/Audio" << "{T}";
    QTest::newRow("root") << "/" << "/";
}

void TestPackagePathDecision::browsableFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, browsable);
    QCOMPARE(PackagePathDecision::browsableFolder(expanded(folder)), expanded(browsable));
}

QTEST_GUILESS_MAIN(TestPackagePathDecision)
#include "tst_package_path_decision.moc"
