#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;
class QSpinBox;

namespace quorvel {
class OscRemoteServer;
}

namespace quorvel::ui {

// The OSC section of the remote control window: on or off, the address and port the server
// listens on and the passcode remote senders give. "適用" restarts the server as set and keeps
// the setting for this machine; a setting the server cannot take is explained and not kept, and
// the server goes on as it was.
class OscSettingsSection : public QWidget {
    Q_OBJECT

public:
    OscSettingsSection(OscRemoteServer& server, QSettings& settings, QWidget* parent = nullptr);

    // Takes the fields as they stand. True when the server now runs (or rests) as they say.
    bool apply();

    QCheckBox& enabledBox() const { return *m_enabled; }
    QLineEdit& addressField() const { return *m_address; }
    QSpinBox& portField() const { return *m_port; }
    QLineEdit& passcodeField() const { return *m_passcode; }
    QLabel& statusLabel() const { return *m_status; }

private:
    void showServerState();

    OscRemoteServer& m_server;
    QSettings& m_settings;
    QCheckBox* m_enabled;
    QLineEdit* m_address;
    QSpinBox* m_port;
    QLineEdit* m_passcode;
    QPushButton* m_apply;
    QLabel* m_status;
};

} // namespace quorvel::ui
