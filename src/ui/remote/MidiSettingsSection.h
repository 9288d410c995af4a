#pragma once

#include "MidiMapping.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSettings;
class QSpinBox;
class QTreeWidget;

namespace quorvel::remote {
class MidiRemoteControl;
struct MidiSettings;
} // namespace quorvel::remote

namespace quorvel::ui {

// The MIDI section of the remote control window: on or off, the system (ALSA sequencer or JACK)
// and the input port, the MIDI Show Control device ID, and the mappings, each learnt from the
// next key, pedal or button pressed. "適用" hands the settings to the running input and keeps
// them for this machine; a learnt or removed mapping is kept at once.
class MidiSettingsSection : public QWidget {
    Q_OBJECT

public:
    MidiSettingsSection(remote::MidiRemoteControl& control, QSettings& settings, QWidget* parent = nullptr);

    // The fields and mappings as they stand, kept and in force.
    void apply();
    // The command chosen beside "学習" is fired by the next MIDI press on the port.
    void learnChosenCommand();
    // Removes the mapping selected in the list.
    void removeSelectedMapping();

    // The commands a mapping can fire, by name.
    static QStringList mappableCommands();

    QCheckBox& enabledBox() const { return *m_enabled; }
    QComboBox& apiChoice() const { return *m_api; }
    QComboBox& portChoice() const { return *m_port; }
    QSpinBox& deviceIDField() const { return *m_deviceID; }
    QTreeWidget& mappingList() const { return *m_mappingList; }
    QComboBox& commandChoice() const { return *m_command; }
    QLabel& statusLabel() const { return *m_status; }

private:
    remote::MidiSettings fieldSettings() const;
    void listPorts();
    void showMappings();
    void keepAndApply(const remote::MidiSettings& settings);

    remote::MidiRemoteControl& m_control;
    QSettings& m_settings;
    QList<remote::MidiMapping> m_mappings;
    QCheckBox* m_enabled;
    QComboBox* m_api;
    QComboBox* m_port;
    QSpinBox* m_deviceID;
    QTreeWidget* m_mappingList;
    QComboBox* m_command;
    QPushButton* m_learn;
    QPushButton* m_remove;
    QPushButton* m_apply;
    QLabel* m_status;
};

} // namespace quorvel::ui
