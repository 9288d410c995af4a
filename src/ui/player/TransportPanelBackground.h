#pragma once

class QPainter;
class QRectF;

namespace quorvel::ui {

class Appearance;

// The rounded background of the fade and repeat panels: the window's background with a thin
// separator-coloured outline.
namespace TransportPanelBackground {

inline constexpr double cornerRadius = 8;

void paint(QPainter& painter, const QRectF& designRect, const Appearance& appearance);

} // namespace TransportPanelBackground

} // namespace quorvel::ui
