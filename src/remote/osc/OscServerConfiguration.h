#pragma once

#include <QHostAddress>
#include <QString>

#include <optional>

class QSettings;

namespace quorvel {

// Where the OSC server listens and who may use it, one per machine (never stored in a show).
// Loopback by default; any other address needs a passcode, which remote senders give with
// /connect before anything else. The passcode is never written to the log.
struct OscServerConfiguration {
    static constexpr quint16 defaultPort = 53000;
    static inline const QString settingsGroup = QStringLiteral("remote/osc");

    bool enabled = false;
    QString address = QStringLiteral("127.0.0.1");
    quint16 port = defaultPort; // 0: any free port (tests)
    QString passcode;

    // The machine's settings (group "remote/osc"), the defaults where a key is missing or unreadable.
    static OscServerConfiguration load(const QSettings& settings);
    void save(QSettings& settings) const;

    // "PORT", "ADDRESS:PORT" or "[IPv6]:PORT" as `play --osc` takes it, over `base` (which keeps its
    // passcode); none when it cannot be read.
    static std::optional<OscServerConfiguration> withListenArgument(const QString& argument,
                                                                    const OscServerConfiguration& base);

    QHostAddress hostAddress() const { return QHostAddress(address); }
    bool listensOnLoopbackOnly() const { return hostAddress().isLoopback(); }

    // Why the server must not listen as configured, or none: an address that is not an IP
    // address, or an address other than loopback without a passcode.
    std::optional<QString> problem() const;

    friend bool operator==(const OscServerConfiguration&, const OscServerConfiguration&) = default;
};

} // namespace quorvel
