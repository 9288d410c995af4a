/*
 * Settles light or dark once, when an object is built, and then answers each colour request from a
 * fixed pair of values. The scheme is the only state, so an object does not follow a later palette
 * change; code that must follow it asks of() or fromPalette() again.
 */
#include "Appearance.h"

#include <QWidget>

namespace quorvel::ui {

Appearance::Appearance(Scheme scheme)
    : m_scheme(scheme)
{
}

Appearance Appearance::fromPalette(const QPalette& palette)
{
    // Lightness runs from 0 to 255. The window colours below fall clearly on either side of 128:
    // 0x323232 gives 50, so dark, and 0xECECEC gives 236, so light.
    return Appearance(palette.color(QPalette::Window).lightness() < 128 ? Scheme::dark : Scheme::light);
}

Appearance Appearance::of(const QWidget& widget)
{
    return fromPalette(widget.palette());
}

QColor Appearance::accent() const { return isDark() ? QColor(0x0A, 0x84, 0xFF) : QColor(0x00, 0x7A, 0xFF); }
QColor Appearance::red() const { return isDark() ? QColor(0xFF, 0x45, 0x3A) : QColor(0xFF, 0x3B, 0x30); }
QColor Appearance::orange() const { return isDark() ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xFF, 0x95, 0x00); }
QColor Appearance::yellow() const { return isDark() ? QColor(0xFF, 0xD6, 0x0A) : QColor(0xFF, 0xCC, 0x00); }
QColor Appearance::green() const { return isDark() ? QColor(0x32, 0xD7, 0x4B) : QColor(0x28, 0xCD, 0x41); }
QColor Appearance::windowBackground() const { return isDark() ? QColor(0x32, 0x32, 0x32) : QColor(0xEC, 0xEC, 0xEC); }
QColor Appearance::controlBackground() const { return isDark() ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xFF, 0xFF, 0xFF); }
// The alpha of 26 out of 255, about 10 %, lets the line blend with whatever background it is drawn
// on.
QColor Appearance::separator() const { return isDark() ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 26); }
QColor Appearance::primaryText() const { return isDark() ? QColor(255, 255, 255, 217) : QColor(0, 0, 0, 217); }
QColor Appearance::secondaryText() const { return isDark() ? QColor(255, 255, 255, 140) : QColor(0, 0, 0, 128); }

} // namespace quorvel::ui
