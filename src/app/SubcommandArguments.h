#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

namespace quorvel {

// What follows a subcommand's name: one positional value (the package) and "--name value" options.
struct SubcommandArguments {
    QString positional;
    QMap<QString, QString> options;

    std::optional<QString> option(const QString& name) const
    {
        const auto found = options.constFind(name);
        return found == options.cend() ? std::nullopt : std::optional<QString>(*found);
    }

    // Reads arguments[2…]. None when an option is not in `allowedOptions`, is given twice or lacks
    // its value, or when the positional value is missing, empty or given twice.
    static std::optional<SubcommandArguments> parse(const QStringList& arguments, const QStringList& allowedOptions);
};

// Writes `message` as a line on the error stream; returns the failure exit code, 1.
int reportFailure(QTextStream& err, const QString& message);

} // namespace quorvel
