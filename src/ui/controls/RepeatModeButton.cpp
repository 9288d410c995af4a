/*
 * Draws a repeat mode button with its icon and title centred as one group over a rounded
 * background and outline. It fires on press through the base class's tracker. Selection, external
 * press and foreground choice are kept here and passed with the pointer and enabled state to the
 * style, which supplies colours, outline width, scale and label opacity.
 */
#include "RepeatModeButton.h"

#include "IconCatalogue.h"
#include "RepeatModeButtonStyle.h"
#include "SystemFont.h"
#include "TextElision.h"

#include <QFontMetricsF>
#include <QPainter>

namespace quorvel::ui {

RepeatModeButton::RepeatModeButton(RepeatMode mode, QWidget* parent)
    : PressableControl(ControlPressTracker::Trigger::onPress, parent)
    , m_label(mode)
{
    setAccessibleName(m_label.title());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RepeatModeButton::setSelected(bool selected)
{
    if (m_isSelected == selected)
        return;
    m_isSelected = selected;
    update();
}

void RepeatModeButton::setExternallyPressed(bool pressed)
{
    if (m_isExternallyPressed == pressed)
        return;
    m_isExternallyPressed = pressed;
    // The external press is part of the state given to the scale, so the animation has to be
    // retargeted as well as the button repainted.
    refreshLook();
}

void RepeatModeButton::setUsesWhiteForeground(bool white)
{
    if (m_usesWhiteForeground == white)
        return;
    m_usesWhiteForeground = white;
    update();
}

double RepeatModeButton::designHeightForWidth(double) const
{
    return RepeatModeButtonStyle::minimumHeight;
}

double RepeatModeButton::targetScale() const
{
    // The values fill the state by position, so their order has to match the one in
    // paintContent().
    return RepeatModeButtonStyle::scale({m_isSelected, isPointerPressed(), m_isExternallyPressed, m_usesWhiteForeground,
                                         isEnabled()});
}

QSizeF RepeatModeButton::designSizeHint() const
{
    const double title = QFontMetricsF(SystemFont::font(RepeatModeLabel::titleFontSize, QFont::Bold))
                             .horizontalAdvance(m_label.title());
    // The 24 spare units exceed the 16 that paintContent() keeps free, so at its preferred width
    // the label has 8 units left over.
    return QSizeF(RepeatModeLabel::iconFrame + RepeatModeLabel::spacing + title + 24, RepeatModeButtonStyle::minimumHeight);
}

void RepeatModeButton::paintContent(QPainter& painter)
{
    const RepeatModeButtonStyle style(Appearance::of(*this));
    const RepeatModeButtonStyle::State state{m_isSelected, isPointerPressed(), m_isExternallyPressed,
                                             m_usesWhiteForeground, isEnabled()};
    const QRectF bounds(QPointF(0, 0), designSize());
    const double outline = RepeatModeButtonStyle::outlineWidth(state);
    const double radius = RepeatModeButtonStyle::cornerRadius;

    painter.setPen(Qt::NoPen);
    painter.setBrush(style.background(state));
    painter.drawRoundedRect(bounds, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(style.outlineColour(state), outline));
    // Path and radius are inset by half the pen width, which keeps the whole stroke within the
    // bounds and its corners in line with the background.
    painter.drawRoundedRect(bounds.adjusted(outline / 2, outline / 2, -outline / 2, -outline / 2), radius - outline / 2,
                            radius - outline / 2);

    // Label: icon and title side by side, centred together.
    const double labelWidth = bounds.width() - 16;
    // The font size depends on the room for the whole label, so it has to be settled before the
    // title is measured or elided.
    const QFont titleFont = SystemFont::font(m_label.titleFontSizeFor(labelWidth), QFont::Bold);
    const QFontMetricsF metrics(titleFont);
    // The title gets what the icon and the gap leave over, and at least 1 unit, so a very narrow
    // button does not pass a negative width.
    const QString title =
        TextElision::elided(metrics, m_label.title(),
                            std::max(1.0, labelWidth - RepeatModeLabel::iconFrame - RepeatModeLabel::spacing));
    // Measured from the elided title, so that the group is centred by what is really drawn.
    const double width = RepeatModeLabel::iconFrame + RepeatModeLabel::spacing + metrics.horizontalAdvance(title);
    const double left = bounds.center().x() - width / 2;
    const QRectF frame(left, bounds.center().y() - RepeatModeLabel::iconFrame / 2, RepeatModeLabel::iconFrame,
                       RepeatModeLabel::iconFrame);
    const QColor colour = style.labelColour(state);

    // Save and restore confine the label's opacity to the icon, mark and title; background and
    // outline are already painted at full strength.
    painter.save();
    painter.setOpacity(RepeatModeButtonStyle::labelOpacity(state));
    // The icon is centred inside a frame of fixed size, so the title's distance from the frame
    // does not vary with the icon's size.
    const double icon = m_label.iconSize();
    IconCatalogue::paint(painter, m_label.iconName(),
                         QRectF(frame.center().x() - icon / 2, frame.center().y() - icon / 2, icon, icon), colour);
    // Some modes carry a short text mark; it is drawn after the icon and centred on the same
    // frame, so it lies over the glyph.
    if (!m_label.iconMark().isEmpty()) {
        painter.setFont(SystemFont::font(RepeatModeLabel::markFontSize, QFont::Black));
        painter.setPen(colour);
        painter.drawText(frame, Qt::AlignCenter, m_label.iconMark());
    }
    painter.setFont(titleFont);
    painter.setPen(colour);
    // Left-aligned, because the group's position was already worked out from the title's width;
    // centring here would shift it a second time.
    painter.drawText(QRectF(frame.right() + RepeatModeLabel::spacing, bounds.top(), bounds.right() - frame.right(),
                            bounds.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, title);
    painter.restore();
}

} // namespace quorvel::ui
