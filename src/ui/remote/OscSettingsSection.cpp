/*
 * Builds the form for the OSC server's settings, fills it from the stored configuration and
 * applies it on request. The click handler calls apply(), which gathers the fields, checks them,
 * swaps the running server and saves last, so the store changes only after the server has accepted
 * the values. The status label carries either a refusal or what the server itself reports. Server
 * and settings are held by reference and must outlive the widget.
 */
#include "OscSettingsSection.h"

#include "OscRemoteServer.h"
#include "OscServerConfiguration.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace quorvel::ui {

OscSettingsSection::OscSettingsSection(OscRemoteServer& server, QSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_server(server)
    , m_settings(settings)
    , m_enabled(new QCheckBox(QStringLiteral("OSCで操作を受け付ける"), this))
    , m_address(new QLineEdit(this))
    , m_port(new QSpinBox(this))
    , m_passcode(new QLineEdit(this))
    , m_apply(new QPushButton(QStringLiteral("適用"), this))
    , m_status(new QLabel(this))
{
    const OscServerConfiguration stored = OscServerConfiguration::load(m_settings);
    m_enabled->setObjectName(QStringLiteral("remote.osc.enabled"));
    m_enabled->setChecked(stored.enabled);
    m_address->setObjectName(QStringLiteral("remote.osc.address"));
    m_address->setText(stored.address);
    m_port->setObjectName(QStringLiteral("remote.osc.port"));
    m_port->setRange(1, 65535);
    // A stored port of 0 would be clamped to 1 by the range set above, so the default is shown
    // instead; a stored 8000 stays 8000. The range has to be set first, as a new spin box stops at
    // 99.
    m_port->setValue(stored.port == 0 ? OscServerConfiguration::defaultPort : stored.port);
    m_passcode->setObjectName(QStringLiteral("remote.osc.passcode"));
    m_passcode->setEchoMode(QLineEdit::Password);
    m_passcode->setText(stored.passcode);
    m_passcode->setPlaceholderText(QStringLiteral("このマシン以外から操作するときに必要"));
    m_status->setObjectName(QStringLiteral("remote.osc.status"));
    m_status->setWordWrap(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_enabled);
    auto* form = new QFormLayout;
    form->setSpacing(6);
    form->addRow(QStringLiteral("アドレス"), m_address);
    form->addRow(QStringLiteral("ポート"), m_port);
    form->addRow(QStringLiteral("パスコード"), m_passcode);
    column->addLayout(form);
    auto* row = new QHBoxLayout;
    row->addWidget(m_status, 1);
    row->addWidget(m_apply, 0, Qt::AlignTop);
    column->addLayout(row);

    connect(m_apply, &QPushButton::clicked, this, [this] { (void)apply(); });
    showServerState();
}

bool OscSettingsSection::apply()
{
    OscServerConfiguration wanted;
    wanted.enabled = m_enabled->isChecked();
    wanted.address = m_address->text().trimmed();
    // The spin box range ends at 65535, the largest quint16, so the cast loses nothing.
    wanted.port = quint16(m_port->value());
    wanted.passcode = m_passcode->text();
    // Checked before the server is touched, so a refusal here leaves a running server undisturbed.
    // With the box cleared nothing is checked, and unfinished fields can still be saved.
    if (wanted.enabled) {
        if (const std::optional<QString> problem = wanted.problem()) {
            m_status->setText(*problem);
            return false;
        }
    }

    // Read before save() overwrites it: this is the configuration to go back to if the new one
    // fails to listen.
    const OscServerConfiguration previous = OscServerConfiguration::load(m_settings);
    m_server.close();
    if (wanted.enabled) {
        if (const std::optional<QString> problem = m_server.listen(wanted)) {
            // The server goes on as it was kept.
            if (previous.enabled && !previous.problem())
                (void)m_server.listen(previous);
            // Set after the fallback attempt and without showServerState(), so the label keeps the
            // reason for the refusal.
            m_status->setText(*problem);
            return false;
        }
    }
    wanted.save(m_settings);
    showServerState();
    return true;
}

void OscSettingsSection::showServerState()
{
    if (!m_server.isListening()) {
        m_status->setText(QStringLiteral("OSCの受け付けは止まっています"));
        return;
    }
    m_status->setText(QStringLiteral("%1 のポート %2 で受け付けています")
                          .arg(m_server.address().toString())
                          .arg(m_server.port()));
}

} // namespace quorvel::ui
