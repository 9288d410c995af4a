/*
 * Turns the times of the START, END and preview markers into x positions and label rectangles
 * once, in the constructor, and answers later questions from those stored numbers. Painting and
 * hit testing read the same layout, so a press picks what is drawn at that place. A layout is not
 * updated when a marker moves: the caller builds a second one and hands both to changedAreas,
 * which works out what to repaint.
 */
#include "TrimMarkerLayout.h"

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

namespace {

// Keeps a label of the content's width inside it.
double keptInside(double left, double labelWidth, double contentWidth)
{
    // The outer max wins when the label is wider than the content: with a content of 100 and a
    // label of 120 the inner min gives at most -20, and the label starts at 0.
    return std::max(0.0, std::min(left, contentWidth - labelWidth));
}

// Takes its two positions in either order, since a boundary can move left or right: 100 and 40
// with a margin of 3 give a band from 37 to 103.
QRectF band(double x1, double x2, double height, double margin)
{
    return QRectF(std::min(x1, x2) - margin, 0, std::abs(x2 - x1) + 2 * margin, height);
}

} // namespace

TrimMarkerLayout::TrimMarkerLayout(const TrimWaveformGeometry& geometry, const TrimWaveformMarkers& markers,
                                   double startLabelWidth, double endLabelWidth)
    : m_width(geometry.contentWidth())
    , m_waveformHeight(geometry.waveformHeight())
    , m_startX(markers.xOfTime(markers.trimStart, m_width))
    , m_endX(markers.xOfTime(markers.trimEnd, m_width))
    , m_previewX(markers.xOfTime(markers.previewDisplayTime(), m_width))
{
    // The 16 points are the padding of 8 on either side that the canvas leaves around the text. A
    // text of 190 is capped at 200 and gets elided when painted.
    const double startWidth = std::min(startLabelWidth + 16, maximumTrimLabelWidth);
    const double endWidth = std::min(endLabelWidth + 16, maximumTrimLabelWidth);
    // START reads to the right of its line, END to the left of its own, so that both face the kept
    // part; when they would meet, END moves one row down.
    m_startLabel = QRectF(keptInside(m_startX + 6, startWidth, m_width), labelMargin, startWidth, trimLabelHeight);
    m_endLabel = QRectF(keptInside(m_endX - 6 - endWidth, endWidth, m_width), labelMargin, endWidth, trimLabelHeight);
    // Labels less than 4 points apart count as meeting. With lines at 100 and 300 and both labels
    // 166 wide, START spans 106 to 272 and END 128 to 294, so END's top moves from 10 to 42.
    if (m_endLabel.intersects(m_startLabel.adjusted(-4, 0, 4, 0)))
        m_endLabel.moveTop(labelMargin + trimLabelHeight + 6);
    m_previewLabel = QRectF(keptInside(m_previewX - previewLabelSize.width() / 2, previewLabelSize.width(), m_width),
                            m_waveformHeight - labelMargin - previewLabelSize.height(), previewLabelSize.width(),
                            previewLabelSize.height());
}

QRectF TrimMarkerLayout::startLine() const
{
    return QRectF(m_startX - trimLineWidth / 2, 0, trimLineWidth, m_waveformHeight);
}

QRectF TrimMarkerLayout::endLine() const
{
    return QRectF(m_endX - trimLineWidth / 2, 0, trimLineWidth, m_waveformHeight);
}

QRectF TrimMarkerLayout::previewLine() const
{
    return QRectF(m_previewX - previewLineWidth / 2, 0, previewLineWidth, m_waveformHeight);
}

QRectF TrimMarkerLayout::keptRect() const
{
    // An end left of the start gives an empty width instead of a negative one.
    return QRectF(m_startX, 0, std::max(m_endX - m_startX, 0.0), m_waveformHeight);
}

// The order of the tests settles overlaps: the preview label beats the trim handles, and these
// beat the thin preview line.
TrimMarkerLayout::Target TrimMarkerLayout::targetAt(const QPointF& point) const
{
    // The right edge itself still counts, so a marker standing at the very end of the content can
    // be grabbed there.
    if (point.y() < 0 || point.y() >= m_waveformHeight || point.x() < 0 || point.x() > m_width)
        return Target::none;
    if (m_previewLabel.contains(point))
        return Target::previewMarker;
    const bool onStart = m_startLabel.contains(point) || std::abs(point.x() - m_startX) <= handleWidth / 2;
    const bool onEnd = m_endLabel.contains(point) || std::abs(point.x() - m_endX) <= handleWidth / 2;
    // The nearer line wins and a tie goes to START: with lines at 100 and 110, a press at 105
    // picks START and one at 106 picks END.
    if (onStart && onEnd)
        return std::abs(point.x() - m_startX) <= std::abs(point.x() - m_endX) ? Target::startMarker : Target::endMarker;
    if (onStart)
        return Target::startMarker;
    if (onEnd)
        return Target::endMarker;
    if (std::abs(point.x() - m_previewX) <= 6)
        return Target::previewMarker;
    return Target::waveform;
}

QList<QRectF> TrimMarkerLayout::changedAreas(const TrimMarkerLayout& before, const TrimMarkerLayout& after)
{
    // Two points of room for antialiased edges.
    const auto grown = [](const QRectF& r) { return r.adjusted(-2, -2, 2, 2); };
    const double height = std::max(before.m_waveformHeight, after.m_waveformHeight);
    QList<QRectF> areas;
    if (before.m_startX != after.m_startX || before.m_startLabel != after.m_startLabel) {
        areas += {grown(before.startLine()), grown(after.startLine()), grown(before.m_startLabel),
                  grown(after.m_startLabel), band(before.m_startX, after.m_startX, height, 3)};
    }
    // END's label can change rows when START alone moves, so the label is compared as well as the
    // line.
    if (before.m_endX != after.m_endX || before.m_endLabel != after.m_endLabel) {
        // The band covers the shading and the kept part's outline between the old and new
        // positions; its margin takes in the outline's own width.
        areas += {grown(before.endLine()), grown(after.endLine()), grown(before.m_endLabel), grown(after.m_endLabel),
                  band(before.m_endX, after.m_endX, height, 3)};
    }
    // The preview label's text follows its time even where the marker keeps its place.
    areas += {grown(before.previewLine()), grown(after.previewLine()), grown(before.m_previewLabel),
              grown(after.m_previewLabel)};
    return areas;
}

} // namespace quorvel::ui
