#pragma once

#include <QString>

// Where the user settings of this machine live (an INI file in the user's configuration folder):
// the key bindings, the display settings and the remote control settings, read by the window
// application and the `play` subcommand alike.
namespace quorvel::UserSettings {

inline const QString organization = QStringLiteral("Quorvel");
inline const QString application = QStringLiteral("QuorvelPlayer");

} // namespace quorvel::UserSettings
