/*
 * Draws one cue row at a time, reading the cue straight from the model by row number instead of
 * through item roles. For each row, paint measures the texts, lets CueRowLayout::compute place the
 * parts from those widths, then draws into the boxes it returns. The same text objects measure and
 * draw, so the layout matches what appears. The model is held by reference and must outlive the
 * delegate.
 */
#include "CueRowDelegate.h"

#include "Appearance.h"
#include "CueListModel.h"
#include "CueRowLayout.h"
#include "HexColor.h"
#include "IconCatalogue.h"
#include "SystemFont.h"
#include "TimecodeFormatter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace quorvel::ui {

namespace {

QColor colorOf(const QString& hex)
{
    const RgbComponents rgb = rgbFromHex(hex);
    return QColor::fromRgbF(float(rgb.red), float(rgb.green), float(rgb.blue));
}

// Text drawn inside a box of CueRowLayout::lineHeightFactor times the font size, centred on it.
void drawLine(QPainter& painter, const QRectF& box, StaticTextCache& texts, const QString& text)
{
    const QFontMetricsF& metrics = texts.metrics();
    // Puts the middle of ascent plus descent on the box's centre: with centre 20, ascent 16 and
    // descent 4 the baseline is 26 and the text spans 10 to 30.
    const double baseline = box.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    texts.drawElided(painter, QPointF(box.left(), baseline), text, box.width());
}

} // namespace

CueRowDelegate::CueRowDelegate(const CueListModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_names(SystemFont::font(CueRowLayout::nameFontSize, QFont::DemiBold))
    , m_fileNames(SystemFont::font(CueRowLayout::detailFontSize, QFont::Medium))
    , m_digits(SystemFont::font(CueRowLayout::detailFontSize, QFont::Medium))
{
}

QSize CueRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The same height for every row, which a view set to uniform item sizes depends on.
    return QSize(option.rect.width(), int(CueRowLayout::rowHeight));
}

void CueRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    if (row < 0 || row >= m_model.rowCount())
        return;
    const Cue& cue = m_model.cueAt(row);
    const bool isPlaying = m_model.isPlaying(row);
    const Appearance appearance = Appearance::fromPalette(option.palette);
    const bool selected = option.state.testFlag(QStyle::State_Selected);

    // The view uses one painter for many rows; without save and restore this row's pen and render
    // hint would carry over to the next.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected) {
        QPainterPath highlight;
        highlight.addRoundedRect(QRectF(option.rect).adjusted(4, 1, -4, -1), 6, 6);
        painter->fillPath(highlight, appearance.accent());
    }
    const QColor primary = selected ? QColor(Qt::white) : appearance.primaryText();
    const QColor secondary = selected ? QColor(255, 255, 255, 200) : appearance.secondaryText();

    const QString number = CueRowLayout::numberText(row);
    // A row of zeros as long as the highest row number, "000" for 120 rows. Every row reserves
    // this same width, so the colour bars line up.
    const QString widest(CueRowLayout::numberDigits(m_model.rowCount()), QLatin1Char('0'));
    const QString length = TimecodeFormatter::string(cue.effectiveDuration());
    const CueRowLayout layout = CueRowLayout::compute(QRectF(option.rect), m_digits.width(widest),
                                                      m_digits.width(length), m_names.width(cue.name), isPlaying);

    // Height less ascent stands for the descent here, which gives the same centring as drawLine.
    const double digitBaseline = layout.number.center().y() + (m_digits.ascent() - (m_digits.height() - m_digits.ascent())) / 2;
    painter->setPen(secondary);
    m_digits.draw(*painter, QPointF(layout.number.left(), digitBaseline), number);
    // Drawn back from the right edge of its box, so lengths of different widths end at the same
    // place.
    m_digits.draw(*painter, QPointF(layout.length.right() - m_digits.width(length), digitBaseline), length);

    QPainterPath bar;
    bar.addRoundedRect(layout.colorBar, CueRowLayout::colorBarRadius, CueRowLayout::colorBarRadius);
    painter->fillPath(bar, colorOf(cue.colorHex));

    painter->setPen(primary);
    drawLine(*painter, layout.name, m_names, cue.name);
    painter->setPen(secondary);
    drawLine(*painter, layout.fileName, m_fileNames, cue.fileName);
    if (isPlaying) {
        // The highlight is filled with the accent colour, so an accent icon would vanish on a
        // selected row.
        const QColor iconColour = selected ? QColor(Qt::white) : appearance.accent();
        IconCatalogue::icon(QStringLiteral("speaker.wave.2.fill"), iconColour).paint(painter, layout.playingIcon.toRect());
    }
    painter->restore();
}

} // namespace quorvel::ui
