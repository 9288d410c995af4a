#pragma once

#include "RepeatMode.h"

#include <QFont>
#include <QString>

namespace quorvel::ui {

// The label of a repeat mode button: an icon in a 28 × 28 frame and the title, 12 apart, centred.
// The playlist mode's icon carries a small "P" over its centre.
class RepeatModeLabel {
public:
    static constexpr double iconFrame = 28;
    static constexpr double spacing = 12;
    static constexpr double titleFontSize = 18;
    static constexpr double markFontSize = 9;

    explicit RepeatModeLabel(RepeatMode mode);

    RepeatMode mode() const { return m_mode; }
    QString title() const;
    QString iconName() const;
    double iconSize() const;
    // "P" for the playlist mode, empty otherwise.
    QString iconMark() const;

    // The title's font size in a label `width` wide: shrinks to fit, down to 60 %.
    double titleFontSizeFor(double width) const;

private:
    RepeatMode m_mode;
};

} // namespace quorvel::ui
