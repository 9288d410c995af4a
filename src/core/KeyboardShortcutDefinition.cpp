/*
 * Labels, serializes, validates and hashes key bindings, and holds the table of default ones.
 * fromJson checks keyCode, key and modifiers in that order and returns at the first problem, so a
 * definition is built only once all three have the right form. toJson writes the form that
 * fromJson accepts.
 */
#include "KeyboardShortcutDefinition.h"

#include "KeyboardShortcutActionID.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>

#include <cmath>

namespace quorvel {

namespace {
const QString keyCodeMember = QStringLiteral("keyCode");
const QString keyMember = QStringLiteral("key");
const QString modifiersMember = QStringLiteral("modifiers");
} // namespace

KeyboardShortcutDefinition::KeyboardShortcutDefinition(std::uint16_t keyCode_, QString key_, QSet<QString> modifiers_)
    : keyCode(keyCode_)
    , key(std::move(key_))
    , modifiers(std::move(modifiers_))
{
}

QString KeyboardShortcutDefinition::displayString() const
{
    // The signs always appear in this order, whatever order the set holds.
    QString text;
    if (modifiers.contains(control))
        text += QChar(0x2303);
    if (modifiers.contains(option))
        text += QChar(0x2325);
    if (modifiers.contains(shift))
        text += QChar(0x21E7);
    if (modifiers.contains(command))
        text += QChar(0x2318);
    // The key is appended as stored, so Return with shift reads ⇧Return.
    return text + key;
}

QJsonObject KeyboardShortcutDefinition::toJson() const
{
    // Sorted so that the same binding always produces the same bytes.
    QStringList names(modifiers.cbegin(), modifiers.cend());
    names.sort();
    return QJsonObject{
        {keyCodeMember, int(keyCode)},
        {keyMember, key},
        {modifiersMember, QJsonArray::fromStringList(names)},
    };
}

// Returning a string selects the error side of Expected and returning a definition the value side,
// through its implicit constructors.
Expected<KeyboardShortcutDefinition, QString> KeyboardShortcutDefinition::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return QStringLiteral("a key binding must be a JSON object");
    const QJsonObject object = value.toObject();

    const QJsonValue keyCodeValue = object.value(keyCodeMember);
    // Only an absent member is undefined; an explicit null passes this test and gets the type
    // message below.
    if (keyCodeValue.isUndefined())
        return QStringLiteral("missing member \"keyCode\"");
    const double number = keyCodeValue.toDouble(-1);
    // JSON numbers arrive as doubles, so trunc tests for wholeness: 49 and 49.0 pass, 49.5 fails.
    // The range must be checked before the cast to 16 bits at the end, which is undefined for a
    // value that doesn't fit.
    if (!keyCodeValue.isDouble() || number < 0 || number > 65535 || std::trunc(number) != number)
        return QStringLiteral("\"keyCode\" must be an integer 0...65535");

    const QJsonValue keyValue = object.value(keyMember);
    if (keyValue.isUndefined())
        return QStringLiteral("missing member \"key\"");
    if (!keyValue.isString())
        return QStringLiteral("\"key\" must be a string");

    const QJsonValue modifiersValue = object.value(modifiersMember);
    if (modifiersValue.isUndefined())
        return QStringLiteral("missing member \"modifiers\"");
    if (!modifiersValue.isArray())
        return QStringLiteral("\"modifiers\" must be an array of strings");
    QSet<QString> modifiers;
    for (const QJsonValue& modifier : modifiersValue.toArray()) {
        if (!modifier.isString())
            return QStringLiteral("\"modifiers\" must be an array of strings");
        // Names are taken as they stand, without a check against the four constants. An unknown
        // one counts in equality and hashing but adds no sign to the label.
        modifiers.insert(modifier.toString());
    }

    return KeyboardShortcutDefinition(static_cast<std::uint16_t>(number), keyValue.toString(), std::move(modifiers));
}

// Mixes the same three fields that operator== compares, so equal definitions get equal hashes.
// Hashing anything that equality ignores would break lookups in hash containers.
size_t qHash(const KeyboardShortcutDefinition& definition, size_t seed)
{
    // qHash of a QSet is order-independent, so equal sets hash equally.
    return qHashMulti(seed, definition.keyCode, definition.key, definition.modifiers);
}

namespace KeyboardShortcutDefaults {

const KeyboardShortcutBindingTable& factoryDefaults()
{
    // The lambda runs once, on the first call; later calls return the same table by reference.
    static const KeyboardShortcutBindingTable table = [] {
        using Action = KeyboardShortcutActionID;
        const auto entry = [](Action action) { return KeyboardShortcutActions::rawValue(action); };
        // Return is bound twice with code 36, and only shift separates cueAndPlay from cueAndStop,
        // so matching on the code alone would confuse them. QMap sorts by raw value, so iterating
        // the table doesn't follow the order written here; allCases gives that order.
        return KeyboardShortcutBindingTable{
            {entry(Action::togglePlayback), {49, QStringLiteral("Space"), {}}},
            {entry(Action::stop), {53, QStringLiteral("Esc"), {}}},
            {entry(Action::cueAndStop), {36, QStringLiteral("Return"), {}}},
            {entry(Action::cueAndPlay), {36, QStringLiteral("Return"), {KeyboardShortcutDefinition::shift}}},
            {entry(Action::nextCueAndPlay), {38, QStringLiteral("J"), {}}},
            {entry(Action::nextCueAndStop), {37, QStringLiteral("L"), {}}},
            {entry(Action::fadePlay), {2, QStringLiteral("D"), {}}},
            {entry(Action::crossfade), {3, QStringLiteral("F"), {}}},
            {entry(Action::fadeStop), {5, QStringLiteral("G"), {}}},
        };
    }();
    return table;
}

} // namespace KeyboardShortcutDefaults

} // namespace quorvel
