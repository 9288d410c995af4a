/*
 * Reads and writes the MIDI setup as one settings group with an array of mappings inside. load()
 * judges each value by itself, so a bad entry costs only that entry, and save() writes the text
 * forms load() expects. Both close the array and the group they open; otherwise the caller's next
 * keys would land under this prefix.
 */
#include "MidiSettings.h"

#include "MidiShowControl.h"

#include <QSettings>

namespace quorvel::remote {

namespace {

const QString group = QStringLiteral("remote/midi");
const QString anyChannel = QStringLiteral("any");

} // namespace

MidiSettings MidiSettings::load(QSettings& settings)
{
    MidiSettings loaded;
    settings.beginGroup(group);
    loaded.enabled = settings.value(QStringLiteral("enabled"), false).toBool();
    loaded.api = MidiApis::fromName(settings.value(QStringLiteral("api")).toString()).value_or(MidiApi::alsa);
    loaded.portName = settings.value(QStringLiteral("port")).toString();
    bool isNumber = false;
    const int deviceID = settings.value(QStringLiteral("deviceID")).toInt(&isNumber);
    // A missing or unreadable value clears isNumber and the default 0 stays. So does a number out
    // of range: 112 is one above 0x6F.
    if (isNumber && deviceID >= 0 && deviceID <= MidiShowControl::highestDeviceID)
        loaded.deviceID = deviceID;

    const int count = settings.beginReadArray(QStringLiteral("mappings"));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        MidiMapping mapping;
        const QString channel = settings.value(QStringLiteral("channel")).toString();
        // A missing channel reads as empty text, which is neither "any" nor a number, so the
        // mapping is dropped instead of listening on every channel.
        if (channel != anyChannel) {
            mapping.channel = channel.toInt(&isNumber);
            if (!isNumber)
                continue;
        }
        const std::optional<MidiMessageType> type
            = MidiMessageTypes::fromName(settings.value(QStringLiteral("type")).toString());
        mapping.number = settings.value(QStringLiteral("number")).toString().toInt(&isNumber);
        mapping.command = settings.value(QStringLiteral("command")).toString();
        if (!type || !isNumber)
            continue;
        mapping.type = *type;
        if (mapping.isValid())
            loaded.mappings.append(mapping);
    }
    settings.endArray();
    settings.endGroup();
    return loaded;
}

void MidiSettings::save(QSettings& settings) const
{
    settings.beginGroup(group);
    settings.setValue(QStringLiteral("enabled"), enabled);
    settings.setValue(QStringLiteral("api"), MidiApis::name(api));
    settings.setValue(QStringLiteral("port"), portName);
    settings.setValue(QStringLiteral("deviceID"), deviceID);
    // Without this, saving two mappings over five would leave the keys of the last three behind in
    // the stored settings.
    settings.remove(QStringLiteral("mappings"));
    settings.beginWriteArray(QStringLiteral("mappings"), int(mappings.size()));
    for (int i = 0; i < mappings.size(); ++i) {
        const MidiMapping& mapping = mappings.at(i);
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("channel"), mapping.channel ? QString::number(*mapping.channel) : anyChannel);
        settings.setValue(QStringLiteral("type"), MidiMessageTypes::name(mapping.type));
        settings.setValue(QStringLiteral("number"), mapping.number);
        settings.setValue(QStringLiteral("command"), mapping.command);
    }
    settings.endArray();
    settings.endGroup();
}

} // namespace quorvel::remote
