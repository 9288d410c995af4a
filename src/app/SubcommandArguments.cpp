/*
 * Walks the words after the subcommand's name once and gives up at the first that does not fit, so
 * no half-read result gets out.
 */
#include "SubcommandArguments.h"

namespace quorvel {

std::optional<SubcommandArguments> SubcommandArguments::parse(const QStringList& arguments,
                                                              const QStringList& allowedOptions)
{
    SubcommandArguments parsed;
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument.startsWith(QStringLiteral("--"))) {
            if (!allowedOptions.contains(argument) || parsed.options.contains(argument) || i + 1 >= arguments.size())
                return std::nullopt;
            // The next word is taken as the value unseen: "--out --x" stores "--x" under "--out".
            parsed.options.insert(argument, arguments.at(++i));
        } else if (parsed.positional.isEmpty() && !argument.isEmpty()) {
            parsed.positional = argument;
        } else {
            // A second positional value or an empty word ends up here.
            return std::nullopt;
        }
    }
    if (parsed.positional.isEmpty())
        return std::nullopt;
    return parsed;
}

int reportFailure(QTextStream& err, const QString& message)
{
    err << message << '\n';
    err.flush();
    return 1;
}

} // namespace quorvel
