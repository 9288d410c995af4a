#pragma once

#include <QString>

namespace quorvel {
class CueProjectStore;
struct CueProject;
} // namespace quorvel

namespace quorvel::ui {

// One of the project's three fade times as its editor sees it: never shown above 20 s, written
// clamped to 0...20 s as an undoable change of its own key, so the edits of one drag or one round
// of typing collapse into a single undo step.
class FadeTimeBinding {
public:
    enum class Kind { fadeIn, crossfade, fadeOut };

    static constexpr double longest = 20;

    FadeTimeBinding(CueProjectStore& store, Kind kind);

    Kind kind() const { return m_kind; }
    QString coalescingKey() const;
    // The project's value, at most 20.
    double value() const;
    // A value that is not finite is ignored; one equal to the project's changes nothing.
    void setValue(double value);

    static double storedValue(const CueProject& project, Kind kind);

private:
    CueProjectStore& m_store;
    Kind m_kind;
};

} // namespace quorvel::ui
