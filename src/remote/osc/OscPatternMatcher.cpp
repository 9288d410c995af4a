/*
 * Compiles an OSC address pattern into a list of steps, and matches an address by filling a table
 * of the positions each step can reach. compile() refuses what it can't read, so matches() needs
 * no error path. Each row of the table depends only on the row before it, which is why several
 * ways to match cost no more than one.
 */
#include "OscPatternMatcher.h"

#include <QList>

namespace quorvel {

namespace {

constexpr unsigned char separator = '/';

} // namespace

std::optional<OscPatternMatcher> OscPatternMatcher::compile(QByteArrayView pattern)
{
    if (pattern.size() > maximumLength)
        return std::nullopt;
    OscPatternMatcher matcher;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const char c = pattern.at(i);
        Step step;
        switch (c) {
        case '?':
            step.kind = Step::Kind::anyCharacter;
            break;
        case '*':
            // "**" means what "*" means; one step keeps the table small.
            if (!matcher.m_steps.empty() && matcher.m_steps.back().kind == Step::Kind::anyRun)
                continue;
            step.kind = Step::Kind::anyRun;
            break;
        case '[': {
            const qsizetype close = pattern.indexOf(']', i + 1);
            if (close < 0)
                return std::nullopt;
            qsizetype first = i + 1;
            const bool negated = first < close && pattern.at(first) == '!';
            if (negated)
                ++first;
            std::vector<bool> set(256, false);
            for (qsizetype k = first; k < close; ++k) {
                // Through unsigned char, so that bytes from 128 up don't become negative indexes
                // into the set.
                const auto low = static_cast<unsigned char>(pattern.at(k));
                // "a-z" is a range; a "-" first or last is itself.
                if (k + 2 < close && pattern.at(k + 1) == '-') {
                    const auto high = static_cast<unsigned char>(pattern.at(k + 2));
                    // Ordering the ends lets "z-a" mean the same as "a-z". The wider counter can
                    // pass 255, where an unsigned char would wrap and never end the loop.
                    for (unsigned v = std::min(low, high); v <= std::max(low, high); ++v)
                        set[v] = true;
                    k += 2;
                } else {
                    set[low] = true;
                }
            }
            if (negated)
                set.flip();
            // Cleared after the flip, which would otherwise switch "/" on in "[!abc]"; no set may
            // cross into the next part of an address. "[]" leaves nothing set and so matches
            // nothing.
            set[separator] = false;
            step.kind = Step::Kind::characterSet;
            step.set = std::move(set);
            i = close;
            break;
        }
        case '{': {
            const qsizetype close = pattern.indexOf('}', i + 1);
            if (close < 0)
                return std::nullopt;
            step.kind = Step::Kind::alternatives;
            // "{}" gives one empty choice, which matches without using a character.
            for (const QByteArray& choice : pattern.sliced(i + 1, close - i - 1).toByteArray().split(','))
                step.choices.push_back(choice);
            i = close;
            break;
        }
        default:
            step.kind = Step::Kind::literal;
            step.character = c;
            break;
        }
        matcher.m_steps.push_back(std::move(step));
    }
    return matcher;
}

bool OscPatternMatcher::matches(QByteArrayView address) const
{
    const qsizetype stepCount = qsizetype(m_steps.size());
    const qsizetype length = address.size();
    // reached[s * (length + 1) + p]: steps before s can consume exactly the first p characters.
    // Filled step by step, each (step, position) pair once.
    std::vector<bool> reached(std::size_t((stepCount + 1) * (length + 1)), false);
    const auto at = [length](qsizetype step, qsizetype position) { return std::size_t(step * (length + 1) + position); };
    // Before the first step, only the empty prefix is consumed.
    reached[at(0, 0)] = true;
    for (qsizetype s = 0; s < stepCount; ++s) {
        const Step& step = m_steps[std::size_t(s)];
        if (step.kind == Step::Kind::anyRun) {
            // Zero or more characters up to the next "/": one pass, carrying whether a run is open.
            bool open = false;
            for (qsizetype p = 0; p <= length; ++p) {
                // For "/a*" against "/abc/d", position 2 opens the run, which marks 2, 3 and 4.
                // The "/" at 4 closes it after 4 is marked, so the end at 6 is never reached.
                open = open || reached[at(s, p)];
                if (open)
                    reached[at(s + 1, p)] = true;
                if (p < length && static_cast<unsigned char>(address.at(p)) == separator)
                    open = false;
            }
            continue;
        }
        for (qsizetype p = 0; p <= length; ++p) {
            if (!reached[at(s, p)])
                continue;
            const bool more = p < length;
            const auto next = more ? static_cast<unsigned char>(address.at(p)) : 0;
            switch (step.kind) {
            case Step::Kind::literal:
                if (more && address.at(p) == step.character)
                    reached[at(s + 1, p + 1)] = true;
                break;
            case Step::Kind::anyCharacter:
                if (more && next != separator)
                    reached[at(s + 1, p + 1)] = true;
                break;
            case Step::Kind::characterSet:
                if (more && step.set[next])
                    reached[at(s + 1, p + 1)] = true;
                break;
            case Step::Kind::anyRun:
                break;
            case Step::Kind::alternatives:
                // No early exit: "{a,ab}c" on "abc" marks positions 1 and 2, and only 2 leads on
                // to the "c".
                for (const QByteArray& choice : step.choices)
                    if (address.sliced(p).startsWith(choice))
                        reached[at(s + 1, p + choice.size())] = true;
                break;
            }
        }
    }
    // The steps must use up the whole address; matching a prefix of it is not enough.
    return reached[at(stepCount, length)];
}

} // namespace quorvel
