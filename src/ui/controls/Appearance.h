#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

namespace quorvel::ui {

// Every colour the windows use, for the light and for the dark palette. Which one applies follows
// the active palette: a dark window colour means the dark appearance.
class Appearance {
public:
    enum class Scheme { light, dark };

    explicit Appearance(Scheme scheme);
    static Appearance fromPalette(const QPalette& palette);
    static Appearance of(const QWidget& widget);

    Scheme scheme() const { return m_scheme; }
    bool isDark() const { return m_scheme == Scheme::dark; }

    QColor accent() const;
    QColor red() const;
    QColor orange() const;
    QColor yellow() const;
    QColor green() const;
    QColor windowBackground() const;
    QColor controlBackground() const;
    QColor separator() const;
    QColor primaryText() const;
    QColor secondaryText() const;

    // The colour of playback, the same in both appearances.
    static QColor playbackGreen() { return QColor(0x39, 0xC8, 0x4A); }

private:
    Scheme m_scheme;
};

} // namespace quorvel::ui
