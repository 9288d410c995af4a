/*
 * Loads, saves and checks where the OSC server listens. Stored settings and the command-line form
 * share one port parser, and both start from a complete configuration, so that what is not given
 * keeps its earlier value. Neither applies the passcode rule; problem() does, so it has to be
 * asked before listening.
 */
#include "OscServerConfiguration.h"

#include <QSettings>

namespace quorvel {

namespace {

QString key(const char* name)
{
    return OscServerConfiguration::settingsGroup + QLatin1Char('/') + QLatin1String(name);
}

// Takes 1 to 65535. Text that is empty or not a number fails in toUInt, so a missing key leaves
// the default port in place. The range is checked before the cast, which would otherwise turn
// 65536 into 0.
std::optional<quint16> portNumber(const QString& text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

} // namespace

OscServerConfiguration OscServerConfiguration::load(const QSettings& settings)
{
    OscServerConfiguration configuration;
    configuration.enabled = settings.value(key("enabled"), false).toBool();
    const QString address = settings.value(key("address")).toString();
    if (!address.isEmpty())
        configuration.address = address;
    if (const std::optional<quint16> port = portNumber(settings.value(key("port")).toString()))
        configuration.port = *port;
    configuration.passcode = settings.value(key("passcode")).toString();
    return configuration;
}

void OscServerConfiguration::save(QSettings& settings) const
{
    settings.setValue(key("enabled"), enabled);
    settings.setValue(key("address"), address);
    settings.setValue(key("port"), port);
    settings.setValue(key("passcode"), passcode);
}

std::optional<OscServerConfiguration> OscServerConfiguration::withListenArgument(const QString& argument,
                                                                                 const OscServerConfiguration& base)
{
    OscServerConfiguration configuration = base;
    configuration.enabled = true;
    // The last colon splits the argument, as an IPv6 address has colons of its own: "[::1]:9000"
    // gives "[::1]" and "9000". Without a colon the index is -1, so the whole argument is read as
    // the port and the address comes from the base.
    const qsizetype colon = argument.lastIndexOf(QLatin1Char(':'));
    QString address = colon < 0 ? configuration.address : argument.left(colon);
    if (address.startsWith(QLatin1Char('[')) && address.endsWith(QLatin1Char(']')))
        address = address.mid(1, address.size() - 2);
    const std::optional<quint16> port = portNumber(argument.mid(colon + 1));
    // ":9000" is refused here: its colon makes the address empty, and the base's address is not
    // used instead.
    if (!port || address.isEmpty() || QHostAddress(address).isNull())
        return std::nullopt;
    configuration.address = address;
    configuration.port = *port;
    return configuration;
}

std::optional<QString> OscServerConfiguration::problem() const
{
    if (hostAddress().isNull())
        return QStringLiteral("\"%1\" is not an IP address").arg(address);
    if (!listensOnLoopbackOnly() && passcode.isEmpty())
        return QStringLiteral("refusing to listen on %1: any address other than loopback (127.0.0.1) needs a "
                              "passcode, which remote senders give with /connect")
            .arg(address);
    return std::nullopt;
}

} // namespace quorvel
