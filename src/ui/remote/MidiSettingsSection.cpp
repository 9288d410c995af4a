/*
 * Edits the MIDI input settings and passes them to the running control. The input fields take
 * effect only through apply(), which gathers them, saves them and hands them to the control, while
 * the mappings live in m_mappings and are saved as soon as one is learnt or removed. Learning
 * applies the fields first, arms the translator and returns; the control's mappingLearned signal
 * later brings the result back. The visible list is rebuilt from m_mappings after a change, so its
 * rows and that list share their indexes.
 */
#include "MidiSettingsSection.h"

#include "KeyboardShortcutActionID.h"
#include "MidiInputPort.h"
#include "MidiRemoteControl.h"
#include "MidiSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quorvel::ui {

namespace {

QString commandTitle(const QString& name)
{
    if (const std::optional<KeyboardShortcutActionID> action = KeyboardShortcutActions::fromRawValue(name))
        return KeyboardShortcutActions::title(*action);
    return name;
}

QString typeTitle(remote::MidiMessageType type)
{
    switch (type) {
    case remote::MidiMessageType::note:
        return QStringLiteral("ノート");
    case remote::MidiMessageType::controlChange:
        return QStringLiteral("コントロールチェンジ");
    case remote::MidiMessageType::programChange:
        return QStringLiteral("プログラムチェンジ");
    }
    // Reached only by a value outside the enumeration; with no default case, compilers can warn
    // when a new type is left out.
    return {};
}

} // namespace

QStringList MidiSettingsSection::mappableCommands()
{
    QStringList names;
    for (KeyboardShortcutActionID action : KeyboardShortcutActions::allCases())
        names << KeyboardShortcutActions::rawValue(action);
    names << QStringList{QStringLiteral("go"),         QStringLiteral("pause"),          QStringLiteral("resume"),
                         QStringLiteral("panic"),      QStringLiteral("selectNext"),     QStringLiteral("selectPrevious"),
                         QStringLiteral("playSelected"), QStringLiteral("fadeIn"),       QStringLiteral("fadeOut"),
                         QStringLiteral("crossfadeTo")};
    QStringList mappable;
    for (const QString& name : std::as_const(names)) {
        // The mapping code has the last word: a new shortcut action appears here only once it is
        // accepted there.
        if (remote::MidiMapping::isMappableCommand(name))
            mappable << name;
    }
    return mappable;
}

MidiSettingsSection::MidiSettingsSection(remote::MidiRemoteControl& control, QSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_control(control)
    , m_settings(settings)
    , m_enabled(new QCheckBox(QStringLiteral("MIDIで操作を受け付ける"), this))
    , m_api(new QComboBox(this))
    , m_port(new QComboBox(this))
    , m_deviceID(new QSpinBox(this))
    , m_mappingList(new QTreeWidget(this))
    , m_command(new QComboBox(this))
    , m_learn(new QPushButton(QStringLiteral("学習"), this))
    , m_remove(new QPushButton(QStringLiteral("削除"), this))
    , m_apply(new QPushButton(QStringLiteral("適用"), this))
    , m_status(new QLabel(this))
{
    const remote::MidiSettings stored = remote::MidiSettings::load(m_settings);
    // No field holds the mappings, so they are kept here and added back by fieldSettings().
    m_mappings = stored.mappings;
    m_enabled->setObjectName(QStringLiteral("remote.midi.enabled"));
    m_enabled->setChecked(stored.enabled);
    m_api->setObjectName(QStringLiteral("remote.midi.api"));
    // The item data is the name that is parsed back later; the visible text is free to differ.
    m_api->addItem(QStringLiteral("ALSA シーケンサー"), remote::MidiApis::name(remote::MidiApi::alsa));
    m_api->addItem(QStringLiteral("JACK"), remote::MidiApis::name(remote::MidiApi::jack));
    m_api->setCurrentIndex(m_api->findData(remote::MidiApis::name(stored.api)));
    m_port->setObjectName(QStringLiteral("remote.midi.port"));
    // Editable, so a port that is not connected now can still be named and kept.
    m_port->setEditable(true);
    m_port->setMinimumContentsLength(24);
    m_deviceID->setObjectName(QStringLiteral("remote.midi.deviceID"));
    m_deviceID->setRange(0, 0x6F);
    m_deviceID->setValue(stored.deviceID);
    m_mappingList->setObjectName(QStringLiteral("remote.midi.mappings"));
    m_mappingList->setHeaderLabels(
        {QStringLiteral("チャンネル"), QStringLiteral("種類"), QStringLiteral("番号"), QStringLiteral("コマンド")});
    m_mappingList->setRootIsDecorated(false);
    m_mappingList->setMinimumHeight(90);
    m_mappingList->setMaximumHeight(160);
    m_mappingList->header()->setStretchLastSection(true);
    m_command->setObjectName(QStringLiteral("remote.midi.learnCommand"));
    for (const QString& name : mappableCommands())
        m_command->addItem(commandTitle(name), name);
    m_status->setObjectName(QStringLiteral("remote.midi.status"));
    m_status->setWordWrap(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_enabled);
    auto* form = new QFormLayout;
    form->setSpacing(6);
    form->addRow(QStringLiteral("方式"), m_api);
    auto* portRow = new QHBoxLayout;
    auto* refresh = new QPushButton(QStringLiteral("更新"), this);
    portRow->addWidget(m_port, 1);
    portRow->addWidget(refresh);
    form->addRow(QStringLiteral("入力ポート"), portRow);
    form->addRow(QStringLiteral("MSC デバイスID"), m_deviceID);
    column->addLayout(form);
    column->addWidget(m_mappingList);
    auto* learnRow = new QHBoxLayout;
    learnRow->addWidget(m_command, 1);
    learnRow->addWidget(m_learn);
    learnRow->addWidget(m_remove);
    column->addLayout(learnRow);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_apply, 0, Qt::AlignTop);
    column->addLayout(statusRow);

    // The ports are listed first, since that refills the box; the stored name then shows even if
    // its port is absent.
    listPorts();
    m_port->setCurrentText(stored.portName);
    showMappings();
    m_status->setText(m_control.port() ? m_control.port()->statusText() : QStringLiteral("MIDI 入力は使っていません"));

    connect(refresh, &QPushButton::clicked, this, &MidiSettingsSection::listPorts);
    connect(m_api, &QComboBox::activated, this, &MidiSettingsSection::listPorts);
    connect(m_apply, &QPushButton::clicked, this, &MidiSettingsSection::apply);
    connect(m_learn, &QPushButton::clicked, this, &MidiSettingsSection::learnChosenCommand);
    connect(m_remove, &QPushButton::clicked, this, &MidiSettingsSection::removeSelectedMapping);
    connect(&m_control, &remote::MidiRemoteControl::statusChanged, m_status, &QLabel::setText);
    // The translator already holds the new mapping, so it is only copied and saved. Loading the
    // stored settings and replacing just their mappings keeps field edits that were not applied
    // out of the store.
    connect(&m_control, &remote::MidiRemoteControl::mappingLearned, this, [this] {
        m_mappings = m_control.translator().mappings();
        remote::MidiSettings kept = remote::MidiSettings::load(m_settings);
        kept.mappings = m_mappings;
        kept.save(m_settings);
        showMappings();
        m_status->setText(QStringLiteral("割り当てました"));
    });
}

remote::MidiSettings MidiSettingsSection::fieldSettings() const
{
    remote::MidiSettings settings;
    settings.enabled = m_enabled->isChecked();
    // Falls back to ALSA when nothing is selected or the name is unknown.
    settings.api = remote::MidiApis::fromName(m_api->currentData().toString()).value_or(remote::MidiApi::alsa);
    settings.portName = m_port->currentText().trimmed();
    settings.deviceID = m_deviceID->value();
    settings.mappings = m_mappings;
    return settings;
}

void MidiSettingsSection::keepAndApply(const remote::MidiSettings& settings)
{
    // Saved whatever the control then makes of them, so a port that cannot be opened now is still
    // remembered.
    settings.save(m_settings);
    m_control.apply(settings);
}

void MidiSettingsSection::apply()
{
    keepAndApply(fieldSettings());
    // Checked after applying, so the hint replaces any status reported meanwhile; the settings are
    // kept without a port all the same.
    if (m_enabled->isChecked() && m_port->currentText().trimmed().isEmpty())
        m_status->setText(QStringLiteral("入力ポートを選んでください"));
}

void MidiSettingsSection::learnChosenCommand()
{
    // Learning listens on the port as shown, so the fields are saved and applied first, even those
    // the user has not confirmed.
    apply();
    if (!m_control.port()) {
        m_status->setText(QStringLiteral("学習するには MIDI を有効にして入力ポートを選んでください"));
        return;
    }
    // Only arms the translator; the mapping arrives through mappingLearned, which the constructor
    // connects.
    m_control.translator().startLearning(m_command->currentData().toString());
    m_status->setText(QStringLiteral("「%1」に割り当てるキーやペダルを押してください").arg(m_command->currentText()));
}

void MidiSettingsSection::removeSelectedMapping()
{
    // Rows match m_mappings because the list is filled in order and not sorted. With nothing
    // current the row is -1.
    const int row = m_mappingList->indexOfTopLevelItem(m_mappingList->currentItem());
    if (row < 0 || row >= m_mappings.size())
        return;
    m_mappings.removeAt(row);
    // As after learning, only the mappings change in the store. The translator is updated
    // directly, without applying the fields again.
    remote::MidiSettings kept = remote::MidiSettings::load(m_settings);
    kept.mappings = m_mappings;
    kept.save(m_settings);
    m_control.translator().setMappings(m_mappings);
    showMappings();
}

void MidiSettingsSection::listPorts()
{
    // Taken before clear(), which also empties the edit text, and put back at the end even if the
    // port is no longer listed.
    const QString chosen = m_port->currentText();
    const std::optional<remote::MidiApi> api = remote::MidiApis::fromName(m_api->currentData().toString());
    m_port->clear();
    if (api) {
        QString error;
        m_port->addItems(remote::MidiInputPort::availablePorts(*api, &error));
        if (!error.isEmpty())
            m_status->setText(error);
    }
    m_port->setCurrentText(chosen);
}

void MidiSettingsSection::showMappings()
{
    m_mappingList->clear();
    for (const remote::MidiMapping& mapping : std::as_const(m_mappings)) {
        // The tree given as parent appends the item and owns it; clear() deletes it at the next
        // rebuild.
        auto* item = new QTreeWidgetItem(m_mappingList);
        // A mapping with no channel set reads すべて, all channels.
        item->setText(0, mapping.channel ? QString::number(*mapping.channel) : QStringLiteral("すべて"));
        item->setText(1, typeTitle(mapping.type));
        item->setText(2, QString::number(mapping.number));
        item->setText(3, commandTitle(mapping.command));
    }
}

} // namespace quorvel::ui
