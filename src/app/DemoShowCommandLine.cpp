/*
 * Answers the demo subcommand: run turns away other commands first, then parses the folder, then
 * builds the standard recipe into it. Problems go to err and the package's path alone goes to out,
 * so that a caller can read it as is.
 */
#include "DemoShowCommandLine.h"

#include "DemoShowBuilder.h"
#include "SubcommandArguments.h"

namespace quorvel::DemoShowCommandLine {

namespace {

const QString demoCommand = QStringLiteral("demo");

} // namespace

QStringList usageLines()
{
    return {QStringLiteral("quorvel-player demo FOLDER")};
}

bool isSubcommand(const QStringList& arguments)
{
    // The size test has to come first, since at(1) is out of range when there is nothing after the
    // program's name.
    return arguments.size() >= 2 && arguments.at(1) == demoCommand;
}

std::optional<int> run(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (!isSubcommand(arguments))
        return std::nullopt;
    const std::optional<SubcommandArguments> parsed = SubcommandArguments::parse(arguments, {});
    if (!parsed) {
        err << "usage: " << usageLines().constFirst() << '\n';
        err.flush();
        return 2;
    }
    const auto built = DemoShowBuilder(DemoShowRecipe::standard()).build(parsed->positional);
    if (!built)
        return reportFailure(err, built.error().message);
    out << built.value() << '\n';
    out.flush();
    return 0;
}

} // namespace quorvel::DemoShowCommandLine
