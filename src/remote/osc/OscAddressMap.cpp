/*
 * Turns an OSC message into a request. interpret() handles the connection and switch addresses
 * first, then patterns, then the fixed table, and last the numbered addresses. Each table row
 * pairs a prepared command with the way its arguments are read, and commandFor() applies both for
 * all three kinds of command address. Problems come back as requests with a text for the sender or
 * log, never as an empty result.
 */
#include "OscAddressMap.h"

#include "OscPatternMatcher.h"

#include <QRegularExpression>

#include <cmath>

namespace quorvel {

namespace {

using Kind = PlaybackCommand::Kind;

// How an address reads its arguments.
enum class Arguments {
    button,           // none or a first argument >= 0.5 fires, below 0.5 releases
    optionalSeconds,  // none, or a duration in seconds (>= 0)
    requiredDecibels, // a level or a change in dB
};

// One row of the table. The command is a template: commandFor() copies it before filling in sender
// and value, so one message leaves nothing behind for the next.
struct Route {
    QByteArray address;
    PlaybackCommand command;
    Arguments arguments;
};

PlaybackCommand kind(Kind k)
{
    return PlaybackCommand::of(k, PlaybackCommandSource::osc);
}

// Built on the first call and constant afterwards, so references and pointers to its rows stay
// valid. Pattern matching, exact matching and fixedAddresses() all read this one table.
const QList<Route>& routes()
{
    static const QList<Route> table = [] {
        QList<Route> routes{
            {"/go", kind(Kind::go), Arguments::button},
            {"/stop", PlaybackCommand::fromAction(KeyboardShortcutActionID::stop, PlaybackCommandSource::osc),
             Arguments::button},
            {"/pause", kind(Kind::pause), Arguments::button},
            {"/resume", kind(Kind::resume), Arguments::button},
            {"/panic", kind(Kind::panic), Arguments::button},
            {"/playhead/next", kind(Kind::selectNext), Arguments::button},
            {"/playhead/previous", kind(Kind::selectPrevious), Arguments::button},
            {"/cue/selected/start", kind(Kind::playSelected), Arguments::button},
            {"/fade/in", kind(Kind::fadeIn), Arguments::optionalSeconds},
            {"/fade/out", kind(Kind::fadeOut), Arguments::optionalSeconds},
            {"/crossfade", kind(Kind::crossfade), Arguments::optionalSeconds},
            {"/master/level", kind(Kind::setMasterLevel), Arguments::requiredDecibels},
            {"/master/level/+", kind(Kind::changeMasterLevel), Arguments::requiredDecibels},
        };
        // Each action gets an address from its raw value, so a new action needs no row of its own.
        // toLatin1() loses characters outside Latin-1, so raw values have to stay within it.
        for (const KeyboardShortcutActionID action : KeyboardShortcutActions::allCases())
            routes.append({"/quorvel/" + KeyboardShortcutActions::rawValue(action).toLatin1(),
                           PlaybackCommand::fromAction(action, PlaybackCommandSource::osc), Arguments::button});
        return routes;
    }();
    return table;
}

bool isPattern(const QString& address)
{
    // '+' is not among these characters, so "/master/level/+" is compared literally.
    static const QRegularExpression patternCharacters(QStringLiteral("[*?\\[\\]{}]"));
    return address.contains(patternCharacters);
}

OscRequest bad(const QString& problem)
{
    // Starts from a fresh request, so a command that commandFor() had half filled in is not handed
    // on with the error.
    OscRequest request;
    request.kind = OscRequest::Kind::badArguments;
    request.problem = problem;
    return request;
}

OscRequest unknown(const QString& problem)
{
    OscRequest request;
    request.kind = OscRequest::Kind::unknownAddress;
    request.problem = problem;
    return request;
}

std::optional<double> finiteNumber(const OscArgument& argument)
{
    // NaN has to be stopped here: it compares false with 0.5 and with 0, so it would pass for a
    // release in fires() and slip through the test for negative durations.
    if (!argument.number || !std::isfinite(*argument.number))
        return std::nullopt;
    return argument.number;
}

// Whether a button message fires (true), is a release (false), or cannot be read (none).
std::optional<bool> fires(const QList<OscArgument>& arguments)
{
    if (arguments.isEmpty())
        return true;
    // Further arguments are ignored. 1 fires and 0.4 releases; an argument without a finite number
    // gives none, which callers report as an error.
    const std::optional<double> first = finiteNumber(arguments.first());
    if (!first)
        return std::nullopt;
    return *first >= 0.5;
}

OscRequest commandFor(const Route& route, const OscMessage& message, const QString& sender)
{
    OscRequest request;
    request.kind = OscRequest::Kind::command;
    request.command = route.command;
    request.command.sender = sender;
    switch (route.arguments) {
    case Arguments::button: {
        const std::optional<bool> fired = fires(message.arguments);
        if (!fired)
            return bad(QStringLiteral("the first argument must be a number"));
        // Only the kind changes. The command stays filled in, so the receiver can tell which
        // button was released.
        if (!*fired)
            request.kind = OscRequest::Kind::release;
        return request;
    }
    case Arguments::optionalSeconds:
        if (message.arguments.isEmpty())
            return request;
        request.command.value = finiteNumber(message.arguments.first());
        // Zero is a valid duration; -1 is not. The first half of the test also guards the
        // dereference in the second.
        if (!request.command.value || *request.command.value < 0)
            return bad(QStringLiteral("the argument must be a duration in seconds"));
        return request;
    case Arguments::requiredDecibels:
        if (!message.arguments.isEmpty())
            request.command.value = finiteNumber(message.arguments.first());
        // Covers both a missing argument and an unreadable one, which works only while the rows of
        // this kind carry no value of their own. Negative numbers pass: -6 is a usable level or
        // change.
        if (!request.command.value)
            return bad(QStringLiteral("the argument must be a level in dB"));
        return request;
    }
    return request;
}

// The cue number of "/select/N" or "/cue/N/start": decimal digits, from 1.
std::optional<int> cueNumber(const QString& text)
{
    // Six digits at most keep toInt() far from overflow. Leading zeros count towards the six:
    // "007" gives 7, while "0" passes the expression and is refused below.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,6}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int number = text.toInt();
    return number >= 1 ? std::optional<int>(number) : std::nullopt;
}

std::optional<OscRequest> numbered(const OscMessage& message, const QString& sender)
{
    // The leading slash yields an empty first part, so "/select/5" has three parts and
    // "/cue/5/start" four. A trailing slash adds one, so "/select/5/" is not recognised.
    const QStringList parts = message.address.split(QLatin1Char('/'));
    // "", "select", N  or  "", "cue", N, "start"
    Kind kind;
    if (parts.size() == 3 && parts.at(1) == QLatin1String("select"))
        kind = Kind::selectCue;
    else if (parts.size() == 4 && parts.at(1) == QLatin1String("cue") && parts.at(3) == QLatin1String("start"))
        kind = Kind::playCue;
    else
        return std::nullopt;
    // A bad number counts as a wrong address, not a wrong argument: "/cue/0/start" ends as "no
    // such address".
    const std::optional<int> number = cueNumber(parts.at(2));
    if (!number)
        return std::nullopt;
    // A temporary row lets numbered addresses share the button rules, so "/select/5" with argument
    // 0 is a release. commandFor() does not read the row's address.
    Route route{"", PlaybackCommand::of(kind, PlaybackCommandSource::osc), Arguments::button};
    route.command.cueNumber = *number;
    return commandFor(route, message, sender);
}

} // namespace

const QStringList& OscAddressMap::fixedAddresses()
{
    // Taken from the table once and in its order, so the list cannot drift from what interpret()
    // matches.
    static const QStringList addresses = [] {
        QStringList list;
        for (const Route& route : routes())
            list.append(QString::fromLatin1(route.address));
        return list;
    }();
    return addresses;
}

OscRequest OscAddressMap::interpret(const OscMessage& message, const QString& sender)
{
    const QString& address = message.address;
    if (address == QLatin1String("/connect")) {
        // The type tag must be a string, so a passcode sent as a number is refused. The passcode
        // is not compared here, only passed on.
        if (message.arguments.isEmpty() || message.arguments.first().type != 's')
            return bad(QStringLiteral("/connect takes the passcode as a string"));
        OscRequest request;
        request.kind = OscRequest::Kind::connect;
        request.passcode = message.arguments.first().text;
        return request;
    }
    if (address == QLatin1String("/replies") || address == QLatin1String("/updates")) {
        // Read like a button: no argument or 1 switches on, 0 switches off.
        const std::optional<bool> on = fires(message.arguments);
        if (!on)
            return bad(QStringLiteral("the argument must be 1 or 0"));
        OscRequest request;
        request.kind = address == QLatin1String("/replies") ? OscRequest::Kind::replies : OscRequest::Kind::updates;
        request.enable = *on;
        return request;
    }

    if (isPattern(address)) {
        // A pattern may stand for one command, never for several at once.
        const std::optional<OscPatternMatcher> pattern = OscPatternMatcher::compile(address.toUtf8());
        if (!pattern)
            return unknown(QStringLiteral("the pattern is malformed or longer than %1 bytes")
                               .arg(OscPatternMatcher::maximumLength));
        const Route* matched = nullptr;
        int matches = 0;
        for (const Route& route : routes()) {
            if (pattern->matches(route.address)) {
                matched = &route;
                ++matches;
            }
        }
        if (matches == 1)
            return commandFor(*matched, message, sender);
        return unknown(matches == 0 ? QStringLiteral("no address matches the pattern")
                                    : QStringLiteral("the pattern matches %1 addresses; it must match one").arg(matches));
    }
    for (const Route& route : routes()) {
        if (address == QLatin1String(route.address))
            return commandFor(route, message, sender);
    }
    // Tried after the table, since "/cue/selected/start" has the same shape as a numbered address
    // but is a fixed one.
    if (std::optional<OscRequest> request = numbered(message, sender))
        return *request;
    return unknown(QStringLiteral("no such address"));
}

} // namespace quorvel
