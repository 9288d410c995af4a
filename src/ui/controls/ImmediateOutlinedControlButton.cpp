/*
 * Draws a large button back to front: rounded fill, outline, label, then shortcut badge, with
 * colours and widths taken from a style object built afresh for each paint. Pointer presses come
 * from the base class, while the keyboard flash, the ignored flash and the shortcut text arrive
 * through setters that return early when nothing changes. State that takes part in targetScale()
 * must go through refreshLook() so that the scale animates; the rest only needs a repaint.
 */
#include "ImmediateOutlinedControlButton.h"

#include "Appearance.h"
#include "ControlButtonLabelCanvas.h"
#include "IconCatalogue.h"
#include "ImmediateOutlinedControlButtonStyle.h"
#include "SystemFont.h"
#include "TabularDigitText.h"
#include "TextElision.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace quorvel::ui {

namespace {

// Both in design units: the gap between icon and caption, and the margin kept free on each side of
// the caption.
constexpr double stackedSpacing = 8;
constexpr double stackedPadding = 18;
// Lower limit for shrinking a long caption; one that is still too wide at this size is elided.
constexpr double stackedMinimumScaleFactor = 0.75;
// The icon font draws its shapes inside a margin of their square; a stacked icon is drawn larger
// so that it reads as large as its caption's size asks.
constexpr double stackedIconGlyphScale = 1.3;

} // namespace

ImmediateOutlinedControlButton::ImmediateOutlinedControlButton(Options options, QWidget* parent)
    : PressableControl(ControlPressTracker::Trigger::onReleaseInside, parent)
    , m_options(std::move(options))
{
    // Reads the member, because the parameter has already been moved from.
    setAccessibleName(m_options.title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ImmediateOutlinedControlButton::setShortcut(const std::optional<QString>& shortcut)
{
    if (m_options.shortcut == shortcut)
        return;
    // The badge takes no part in designSizeHint(), so a new shortcut needs a repaint but no new
    // layout.
    m_options.shortcut = shortcut;
    update();
}

void ImmediateOutlinedControlButton::setExternallyPressed(bool pressed)
{
    if (m_isExternallyPressed == pressed)
        return;
    // An external press changes targetScale(), so a plain update() would change the colours but
    // leave the button at its old scale.
    m_isExternallyPressed = pressed;
    refreshLook();
}

void ImmediateOutlinedControlButton::setShowsIgnored(bool ignored)
{
    if (m_showsIgnored == ignored)
        return;
    // The ignored flash changes the fill only, never the scale, so no animation has to start.
    m_showsIgnored = ignored;
    update();
}

bool ImmediateOutlinedControlButton::looksPressed() const
{
    return isPointerPressed() || m_isExternallyPressed;
}

double ImmediateOutlinedControlButton::designHeightForWidth(double) const
{
    return m_options.minHeight;
}

double ImmediateOutlinedControlButton::targetScale() const
{
    return ImmediateOutlinedControlButtonStyle::scale({isPointerPressed(), m_isExternallyPressed, isEnabled()});
}

// Measures the label as one line at its full font size, also for a button that stacks its label;
// the badge adds nothing.
QSizeF ImmediateOutlinedControlButton::designSizeHint() const
{
    const ControlButtonLabelCanvas canvas(m_options.title, m_options.systemImage, m_options.fontSize);
    return QSizeF(canvas.lineWidth(m_options.fontSize) + ControlButtonLabelCanvas::horizontalMargin, m_options.minHeight);
}

void ImmediateOutlinedControlButton::paintContent(QPainter& painter)
{
    const Appearance appearance = Appearance::of(*this);
    const ImmediateOutlinedControlButtonStyle style(m_options.color, m_options.usesNeutralAppearance, appearance);
    const ImmediateOutlinedControlButtonStyle::State state{isPointerPressed(), m_isExternallyPressed, isEnabled(),
                                                           m_showsIgnored};
    const QRectF bounds(QPointF(0, 0), designSize());

    const double outline = style.outlineWidth(state);
    // The outline lies inside the shape, so a thick pressed outline is never cut off at the edges.
    const QRectF shape = bounds.adjusted(outline / 2, outline / 2, -outline / 2, -outline / 2);
    // The pen is centred on its path, so path and radius both shrink by half the outline. At width
    // 3 the path is inset by 1.5 with radius 6.5, and at the pressed width 5 by 2.5 with radius
    // 5.5; either way the outer edge follows the fill's radius of 8.
    const double radius = std::max(0.0, cornerRadius - outline / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.fillColour(state));
    painter.drawRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(style.outlineColour(), outline));
    painter.drawRoundedRect(shape, radius, radius);

    const QColor labelColour = style.labelColour();
    if (m_options.stacksLabelVertically)
        paintStackedLabel(painter, bounds, labelColour);
    else
        ControlButtonLabelCanvas(m_options.title, m_options.systemImage, m_options.fontSize)
            .paint(painter, bounds, labelColour);
    // Painted last, so the badge stays on top where a wide label reaches into its corner.
    paintBadge(painter, bounds, appearance.isDark(), labelColour);
}

void ImmediateOutlinedControlButton::paintStackedLabel(QPainter& painter, const QRectF& bounds,
                                                       const QColor& colour) const
{
    // A font size of 18 gives 20.7 * 1.3 = 26.91 units. Below a font size of about 15.7 the
    // minimum of 18 takes over, giving 23.4.
    const double iconSize = std::max(m_options.fontSize * 1.15, 18.0) * stackedIconGlyphScale;
    // At least 1, so that a button narrower than its two paddings still yields a positive width
    // for the division and the elision below.
    const double available = std::max(bounds.width() - 2 * stackedPadding, 1.0);
    double fontSize = m_options.fontSize;
    const double measured = QFontMetricsF(SystemFont::font(fontSize, QFont::Bold)).horizontalAdvance(m_options.title);
    // Shrinks the caption just enough to fit, but not below three quarters. With size 18 and 164
    // units available, a caption 200 wide goes to 14.76; one 300 wide would need 9.84, stops at
    // 13.5 and is then elided.
    if (measured > available)
        fontSize = std::max(fontSize * stackedMinimumScaleFactor, fontSize * available / measured);
    const QFont font = SystemFont::font(fontSize, QFont::Bold);
    const QFontMetricsF metrics(font);

    // Icon, gap and caption are centred as one block, so the height must come from the metrics of
    // the shrunk font.
    const double height = iconSize + stackedSpacing + metrics.height();
    const double top = bounds.center().y() - height / 2;
    IconCatalogue::paint(painter, m_options.systemImage,
                         QRectF(bounds.center().x() - iconSize / 2, top, iconSize, iconSize), colour);
    const QString caption = TextElision::elided(metrics, m_options.title, available);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRectF(bounds.left() + stackedPadding, top + iconSize + stackedSpacing, available, metrics.height()),
                     Qt::AlignHCenter | Qt::AlignTop, caption);
}

void ImmediateOutlinedControlButton::paintBadge(QPainter& painter, const QRectF& bounds, bool dark,
                                                const QColor& colour) const
{
    // An unset and an empty shortcut both mean no badge.
    if (!m_options.shortcut || m_options.shortcut->isEmpty())
        return;
    const bool emphasized = m_options.emphasizesShortcut;
    const TabularDigitText text(
        SystemFont::font(ImmediateOutlinedControlButtonStyle::badgeFontSize(emphasized), QFont::Bold));
    const QPointF inset = ImmediateOutlinedControlButtonStyle::badgeInset(emphasized);
    const double width = text.width(*m_options.shortcut);
    const QFontMetricsF metrics(text.font());
    // Text is placed by its baseline, so the descent is subtracted as well to keep descenders
    // clear of the bottom inset. With a 200 by 44 button, insets 10 and 7, text width 15 and
    // descent 4, it starts at (175, 33).
    const QPointF baselineStart(bounds.right() - inset.x() - width, bounds.bottom() - inset.y() - metrics.descent());
    // Four faint copies, each shifted by 0.6 units, darken one another where they overlap. They
    // must come before the coloured text, which would otherwise be covered.
    if (dark) {
        // A soft dark halo keeps the key readable on a bright outline.
        painter.setPen(QColor(0, 0, 0, qRound(0.7 * 255 / 3)));
        for (const QPointF offset : {QPointF(-0.6, 0), QPointF(0.6, 0), QPointF(0, 0.6), QPointF(0, -0.6)})
            text.draw(painter, baselineStart + offset, *m_options.shortcut);
    }
    painter.setPen(colour);
    text.draw(painter, baselineStart, *m_options.shortcut);
}

} // namespace quorvel::ui
