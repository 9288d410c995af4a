#pragma once

#include "TrimWaveformGeometry.h"
#include "TrimWaveformMarkers.h"

#include <QList>
#include <QPointF>
#include <QRectF>

namespace quorvel::ui {

// Where the START, END and preview markers and their labels sit on the trim waveform, what a
// pointer press picks, and which areas a change of the markers repaints.
class TrimMarkerLayout {
public:
    // What a press at a point drags.
    enum class Target { none, startMarker, endMarker, previewMarker, waveform };

    static constexpr double handleWidth = 24;
    static constexpr double trimLineWidth = 4;
    static constexpr double previewLineWidth = 2;
    static constexpr double maximumTrimLabelWidth = 200;
    static constexpr double trimLabelHeight = 26;
    static constexpr QSizeF previewLabelSize{280, 38};
    static constexpr double labelMargin = 10;

    // `startLabelWidth` and `endLabelWidth`: the width of each label's text.
    TrimMarkerLayout(const TrimWaveformGeometry& geometry, const TrimWaveformMarkers& markers,
                     double startLabelWidth, double endLabelWidth);

    double startX() const { return m_startX; }
    double endX() const { return m_endX; }
    double previewX() const { return m_previewX; }

    QRectF startLine() const;
    QRectF endLine() const;
    QRectF previewLine() const;
    QRectF startLabel() const { return m_startLabel; }
    QRectF endLabel() const { return m_endLabel; }
    QRectF previewLabel() const { return m_previewLabel; }
    // The kept part, outlined.
    QRectF keptRect() const;

    Target targetAt(const QPointF& point) const;

    // Everything a change from `before` to `after` may repaint: both layouts' markers and labels
    // and the stretch each boundary moved over.
    static QList<QRectF> changedAreas(const TrimMarkerLayout& before, const TrimMarkerLayout& after);

private:
    double m_width;
    double m_waveformHeight;
    double m_startX;
    double m_endX;
    double m_previewX;
    QRectF m_startLabel;
    QRectF m_endLabel;
    QRectF m_previewLabel;
};

} // namespace quorvel::ui
