/*
 * These tests cover how the global shortcut bindings are loaded, changed and saved.
 * KeyboardShortcutPreferences reads a JSON object from QSettings when constructed, keeps the table
 * in memory, and writes it back when persist is called. Each test works on an INI file in a
 * temporary directory of its own, and opening that file a second time stands for a restart of the
 * program. Helper functions build the tables to store and to expect: the factory one, the factory
 * one with a single change, and one that differs from it throughout.
 */
#include "CueProject.h"
#include "KeyboardShortcutActionID.h"
#include "KeyboardShortcutDefinition.h"
#include "KeyboardShortcutPreferences.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace quorvel;

namespace {
// Spelled out here instead of taken from the class, so that a changed key fails a test. Bindings
// already saved under the old key would otherwise no longer be found.
const QString storageKey = QStringLiteral("QuorvelPlayer.v2.globalKeyboardShortcuts");

QString raw(KeyboardShortcutActionID action)
{
    return KeyboardShortcutActions::rawValue(action);
}

const KeyboardShortcutBindingTable& factory()
{
    return KeyboardShortcutDefaults::factoryDefaults();
}

// Changes a copy, so the shared factory table stays intact for the other tests.
KeyboardShortcutBindingTable factoryWith(KeyboardShortcutActionID action, const KeyboardShortcutDefinition& binding)
{
    KeyboardShortcutBindingTable table = factory();
    table[raw(action)] = binding;
    return table;
}

// Every binding moved to another key, so that nothing of the factory table shows through.
KeyboardShortcutBindingTable allCustom()
{
    KeyboardShortcutBindingTable table;
    // The nine actions get the codes 100 to 108 and the labels K100 to K108, so no two bindings
    // are alike and a mixed-up entry shows in a comparison.
    std::uint16_t code = 100;
    for (KeyboardShortcutActionID action : KeyboardShortcutActions::allCases()) {
        table[raw(action)] = {code, QStringLiteral("K%1").arg(code), {KeyboardShortcutDefinition::control}};
        ++code;
    }
    return table;
}

// Builds the stored form without using the preferences' own writer. toJson indents by default,
// whereas persist writes compact JSON, so loading has to accept both.
QByteArray encode(const KeyboardShortcutBindingTable& table)
{
    QJsonObject object;
    for (auto entry = table.cbegin(); entry != table.cend(); ++entry)
        object.insert(entry.key(), entry.value().toJson());
    return QJsonDocument(object).toJson();
}
} // namespace

// Qt Test calls init and cleanup around each test and each data row, so stored settings cannot
// leak from one row into the next.
class TestKeyboardShortcutPreferences : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noStoredDataGivesFactoryDefaults();
    void load_data();
    void load();
    void badDataStaysUntilPersist();
    void persistedBindingsSurviveRestart();
    void assigningNotifiesOnlyOnChangeAndStoresNothing();
    void complete_data();
    void complete();
    void definitionIgnoresProjectOverrides();

private:
    // Needs the directory made by init, so it may be called only between init and cleanup.
    QString settingsPath() const { return m_dir->filePath(QStringLiteral("settings.ini")); }
    // Hands out a new object on the same file each time. Destroying a QSettings writes its pending
    // changes, which is why some tests close one in an inner block before opening the next.
    std::unique_ptr<QSettings> openSettings() const
    {
        return std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestKeyboardShortcutPreferences::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestKeyboardShortcutPreferences::cleanup()
{
    m_dir.reset();
}

void TestKeyboardShortcutPreferences::noStoredDataGivesFactoryDefaults()
{
    QCOMPARE(KeyboardShortcutPreferences::storageKey, storageKey);
    const auto settings = openSettings();
    // A complete table under a similar key must be ignored. Since it differs from the factory
    // table in all bindings, any use of it would show.
    settings->setValue(QStringLiteral("QuorvelPlayer.globalKeyboardShortcuts"), encode(allCustom()));
    const KeyboardShortcutPreferences preferences(settings.get());
    QCOMPARE(preferences.globalBindings(), factory());
    // Constructing the preferences must not store the defaults.
    QVERIFY(!settings->contains(storageKey));
}

void TestKeyboardShortcutPreferences::load_data()
{
    using A = KeyboardShortcutActionID;
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<KeyboardShortcutBindingTable>("expected");

    const KeyboardShortcutDefinition commandS(1, "S", {KeyboardShortcutDefinition::command});
    // One stored action is enough: the other eight come from the factory table.
    QTest::newRow("only stop") << QByteArray(R"({"stop":{"keyCode":1,"key":"S","modifiers":["command"]}})")
                               << factoryWith(A::stop, commandS);
    QTest::newRow("all nine") << encode(allCustom()) << allCustom();
    QTest::newRow("empty object") << QByteArray("{}") << factory();
    QTest::newRow("extra member dropped")
        << QByteArray(R"({"stop":{"keyCode":1,"key":"S","modifiers":["command"]},)"
                      R"("rewind":{"keyCode":2,"key":"D","modifiers":[]}})")
        << factoryWith(A::stop, commandS);
    // Modifiers form a set, so naming shift twice equals naming it once and does not count as bad
    // data.
    QTest::newRow("duplicate modifiers collapse")
        << QByteArray(R"({"fadeStop":{"keyCode":5,"key":"G","modifiers":["shift","shift"]}})")
        << factoryWith(A::fadeStop, {5, "G", {KeyboardShortcutDefinition::shift}});

    // Anything unreadable gives the factory table, also when other members were fine.
    QTest::newRow("not JSON") << QByteArray("not json at all") << factory();
    QTest::newRow("empty data") << QByteArray() << factory();
    QTest::newRow("array") << QByteArray(R"([{"keyCode":1,"key":"S","modifiers":[]}])") << factory();
    // The indented text ends with a closing brace and a line break. Cutting one byte would leave
    // valid JSON; cutting three also takes the outer brace.
    QTest::newRow("truncated") << encode(allCustom()).chopped(3) << factory();
    // Loading is all or nothing: the entry for stop is valid, yet it is given up because fadePlay
    // has no modifiers.
    QTest::newRow("member without modifiers")
        << QByteArray(R"({"stop":{"keyCode":1,"key":"S","modifiers":[]},"fadePlay":{"keyCode":2,"key":"D"}})")
        << factory();
    // Key codes have 16 bits, so the limit is 65535. Cut down to 16 bits, 70000 would become 4464
    // and silently name another key.
    QTest::newRow("key code out of range")
        << QByteArray(R"({"stop":{"keyCode":70000,"key":"S","modifiers":[]}})") << factory();
    // A name that is no action is dropped only if its entry is well formed. Here the value 42
    // makes the whole table unreadable.
    QTest::newRow("invalid extra member")
        << QByteArray(R"({"stop":{"keyCode":1,"key":"S","modifiers":[]},"rewind":42})") << factory();
}

void TestKeyboardShortcutPreferences::load()
{
    QFETCH(QByteArray, stored);
    QFETCH(KeyboardShortcutBindingTable, expected);
    {
        // The inner block ends the writer's life, so the data is in the file before the
        // preferences read it.
        const auto writer = openSettings();
        writer->setValue(storageKey, stored);
    }
    const auto settings = openSettings();
    const KeyboardShortcutPreferences preferences(settings.get());
    QCOMPARE(preferences.globalBindings(), expected);
}

void TestKeyboardShortcutPreferences::badDataStaysUntilPersist()
{
    const QByteArray bad("{\"stop\": oops");
    const auto settings = openSettings();
    settings->setValue(storageKey, bad);
    KeyboardShortcutPreferences preferences(settings.get());
    QCOMPARE(preferences.globalBindings(), factory());
    // Loading leaves unreadable data as it is; falling back to the factory table happens in
    // memory.
    QCOMPARE(settings->value(storageKey).toByteArray(), bad);

    // Saving replaces the bad data with the full table in use, one member for each of the nine
    // actions.
    preferences.persist();
    const QJsonDocument written = QJsonDocument::fromJson(settings->value(storageKey).toByteArray());
    QVERIFY(written.isObject());
    QCOMPARE(written.object().size(), 9);
}

void TestKeyboardShortcutPreferences::persistedBindingsSurviveRestart()
{
    using A = KeyboardShortcutActionID;
    {
        // Stored data with a member that is no action: loads, and is gone after the next save.
        const auto settings = openSettings();
        settings->setValue(storageKey, QByteArray(R"({"rewind":{"keyCode":2,"key":"D","modifiers":[]}})"));
        KeyboardShortcutPreferences preferences(settings.get());
        // Only two actions are given; complete adds the other seven from the factory table, so a
        // whole table is assigned.
        preferences.setGlobalBindings(KeyboardShortcutPreferences::complete(
            {{raw(A::cueAndPlay), {76, "Return", {KeyboardShortcutDefinition::shift, KeyboardShortcutDefinition::option}}},
             {raw(A::crossfade), {3, "F", {KeyboardShortcutDefinition::command}}}},
            factory()));
        preferences.persist();

        // The stored form is compact UTF-8 JSON in a byte array.
        const QVariant value = settings->value(storageKey);
        QCOMPARE(value.typeId(), QMetaType::QByteArray);
        // Indented output would contain line breaks, so their absence shows the compact form.
        QVERIFY(!value.toByteArray().contains('\n'));
        const QJsonObject object = QJsonDocument::fromJson(value.toByteArray()).object();
        QCOMPARE(object.size(), 9);
        QVERIFY(!object.contains(QStringLiteral("rewind")));
        QCOMPARE(object.value(raw(A::crossfade)).toObject().value(QStringLiteral("keyCode")).toInt(), 3);
    }

    const auto settings = openSettings();
    const KeyboardShortcutPreferences restarted(settings.get());
    // Built by hand and not with complete, so a mistake there cannot hide by appearing on both
    // sides.
    KeyboardShortcutBindingTable expected = factory();
    expected[raw(A::cueAndPlay)] = {76, "Return", {KeyboardShortcutDefinition::shift, KeyboardShortcutDefinition::option}};
    expected[raw(A::crossfade)] = {3, "F", {KeyboardShortcutDefinition::command}};
    QCOMPARE(restarted.globalBindings(), expected);
}

void TestKeyboardShortcutPreferences::assigningNotifiesOnlyOnChangeAndStoresNothing()
{
    const auto settings = openSettings();
    KeyboardShortcutPreferences preferences(settings.get());
    QSignalSpy changed(&preferences, &KeyboardShortcutPreferences::globalBindingsChanged);

    // The table in use already equals the factory one, so assigning it is no change and sends no
    // signal.
    preferences.setGlobalBindings(factory());
    QCOMPARE(changed.count(), 0);

    preferences.setGlobalBindings(allCustom());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(preferences.globalBindings(), allCustom());
    QCOMPARE(preferences.property("globalBindings").value<KeyboardShortcutBindingTable>(), allCustom());
    // Assigning changes memory alone. Without a call to persist the new bindings are lost at the
    // next start.
    QVERIFY(!settings->contains(storageKey));

    preferences.setGlobalBindings(allCustom());
    QCOMPARE(changed.count(), 1);
}

// The result has the known actions and no others, each taken from bindings if present there and
// otherwise from fallback.
void TestKeyboardShortcutPreferences::complete_data()
{
    using A = KeyboardShortcutActionID;
    QTest::addColumn<KeyboardShortcutBindingTable>("bindings");
    QTest::addColumn<KeyboardShortcutBindingTable>("fallback");
    QTest::addColumn<KeyboardShortcutBindingTable>("expected");

    const KeyboardShortcutDefinition optionJ(38, "J", {KeyboardShortcutDefinition::option});
    QTest::newRow("empty") << KeyboardShortcutBindingTable{} << factory() << factory();
    QTest::newRow("full") << allCustom() << factory() << allCustom();
    QTest::newRow("partial") << KeyboardShortcutBindingTable{{raw(A::nextCueAndPlay), optionJ}} << factory()
                             << factoryWith(A::nextCueAndPlay, optionJ);
    QTest::newRow("other names dropped")
        << KeyboardShortcutBindingTable{{QStringLiteral("NextCueAndPlay"), optionJ}, {QStringLiteral("x"), optionJ}}
        << factory() << factory();
    QTest::newRow("over another fallback")
        << KeyboardShortcutBindingTable{{raw(A::stop), optionJ}} << allCustom()
        << [&] {
               // The gaps must be filled from the table passed in, so the other eight actions are
               // expected to be custom, not factory bindings.
               KeyboardShortcutBindingTable table = allCustom();
               table[raw(A::stop)] = optionJ;
               return table;
           }();
}

void TestKeyboardShortcutPreferences::complete()
{
    QFETCH(KeyboardShortcutBindingTable, bindings);
    QFETCH(KeyboardShortcutBindingTable, fallback);
    QFETCH(KeyboardShortcutBindingTable, expected);
    QCOMPARE(KeyboardShortcutPreferences::complete(bindings, fallback), expected);
}

void TestKeyboardShortcutPreferences::definitionIgnoresProjectOverrides()
{
    using A = KeyboardShortcutActionID;
    const auto settings = openSettings();
    KeyboardShortcutPreferences preferences(settings.get());
    preferences.setGlobalBindings(allCustom());

    CueProject plain = CueProject::makeNew(QStringLiteral("A"));
    CueProject overriding = CueProject::makeNew(QStringLiteral("B"));
    // The project binds stop to code 1, yet definition must return the global binding, the same as
    // for the project without overrides.
    overriding.shortcutOverrides = KeyboardShortcutBindingTable{{raw(A::stop), {1, "S", {}}}};
    QCOMPARE(preferences.definition(A::stop, plain), allCustom().value(raw(A::stop)));
    QCOMPARE(preferences.definition(A::stop, overriding), allCustom().value(raw(A::stop)));

    // A table assigned without an action falls back to that action's factory binding.
    KeyboardShortcutBindingTable partial = allCustom();
    // setGlobalBindings accepts an incomplete table as it is, so definition has to cope with a
    // missing action.
    partial.remove(raw(A::fadePlay));
    preferences.setGlobalBindings(partial);
    QCOMPARE(preferences.definition(A::fadePlay, overriding), factory().value(raw(A::fadePlay)));
}

QTEST_GUILESS_MAIN(TestKeyboardShortcutPreferences)
#include "tst_keyboard_shortcut_preferences.moc"
