#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <vector>

namespace quorvel {

// An OSC address pattern ("?", "*", "[a-z]", "[!abc]", "{one,two}"), read once and then matched
// against addresses in time bounded by the pattern's length times the address's length: the
// match remembers which (pattern step, address position) pairs it has tried, so no pattern can
// make it backtrack without end. Patterns longer than `maximumLength` are not read at all.
class OscPatternMatcher {
public:
    // Every address we answer is far shorter; a longer pattern can only be junk or an attack.
    static constexpr qsizetype maximumLength = 64;

    // The matcher of `pattern`, or none when it is too long or malformed (an unclosed "[" or "{").
    static std::optional<OscPatternMatcher> compile(QByteArrayView pattern);

    bool matches(QByteArrayView address) const;

private:
    struct Step {
        enum class Kind { literal, anyCharacter, anyRun, characterSet, alternatives };
        Kind kind = Kind::literal;
        char character = 0;                 // literal
        std::vector<bool> set;              // characterSet: 256 entries, negation already applied
        std::vector<QByteArray> choices;    // alternatives
    };

    OscPatternMatcher() = default;

    std::vector<Step> m_steps;
};

} // namespace quorvel
