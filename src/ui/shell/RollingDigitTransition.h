#pragma once

#include <QString>

#include <vector>

namespace quorvel::ui {

// The rolling change of a clock text from one value to the next. The characters that differ
// roll upward, as a counter counting up: the old character leaves at the top while the new one
// comes in from below and fades in. The characters that stay are left alone, so a view repaints
// only the rolling ones. When the two texts differ in length their characters no longer line up
// (a date going from the 9th to the 10th of a month) and the whole text rolls.
// Times are seconds of whatever monotonic clock the caller reads (the view's scheduler), so a
// caller can look at any moment of a change. Plain logic: no painting, main thread only.
class RollingDigitTransition {
public:
    // Seconds a change takes.
    static constexpr double duration = 0.35;

    // One of the two characters (or texts) of a rolling cell at one moment: `offset` is how far it
    // is moved vertically, in line heights (negative: upward), and `opacity` how much of it shows.
    struct Layer {
        double offset = 0;
        double opacity = 1;
    };

    RollingDigitTransition() = default;
    // A text shown at rest.
    explicit RollingDigitTransition(const QString& text);

    // Starts the change to `text` at `now`. A change still rolling is cut short: the new one starts
    // from the text it was going to. The same text again changes nothing.
    void change(const QString& text, double now);

    // The text being rolled to (at rest: the text shown) and the one being left.
    const QString& text() const { return m_text; }
    const QString& previousText() const { return m_previousText; }

    bool isRolling(double now) const;
    // From 0 at the start of the change to 1 at its end, eased in and out; 1 at rest.
    double progress(double now) const;

    // Whether all of the text rolls (the lengths differ) rather than some of its characters.
    bool rollsWholeText() const { return m_rollsWholeText; }
    // The indexes in text() of the characters that roll in the latest change, ascending; empty
    // when the whole text rolls.
    const std::vector<qsizetype>& rollingPositions() const { return m_rollingPositions; }

    // Where the character (or text) being left and the one arriving are at `now`.
    Layer outgoing(double now) const;
    Layer incoming(double now) const;

private:
    QString m_text;
    QString m_previousText;
    double m_startTime = 0;
    bool m_hasChange = false;
    bool m_rollsWholeText = false;
    std::vector<qsizetype> m_rollingPositions;
};

} // namespace quorvel::ui
