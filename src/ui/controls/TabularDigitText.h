#pragma once

#include "StaticTextCache.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

class QPainter;
class QPointF;

namespace quorvel::ui {

// Text whose digits all take the same width, so that a running time or date does not shift as
// its digits change. Each digit is centred in a cell as wide as the font's widest digit; the
// other characters keep their own advance. (The font feature for tabular figures cannot be
// switched on through Qt 6.4.) The runs are laid out once per object, so an object kept across
// paints draws its digits without shaping them again.
class TabularDigitText {
public:
    explicit TabularDigitText(const QFont& font);

    const QFont& font() const { return m_font; }
    double digitAdvance() const { return m_digitAdvance; }
    double ascent() const { return m_metrics.ascent(); }
    double height() const { return m_metrics.height(); }

    double width(const QString& text) const;
    // The left edge of the character at `index`, from the start of the text, and its width (a
    // digit's cell is digitAdvance() wide).
    double characterOffset(const QString& text, qsizetype index) const;
    double characterWidth(const QString& text, qsizetype index) const;
    // Draws `text` starting at `baselineStart` with the painter's current pen.
    void draw(QPainter& painter, const QPointF& baselineStart, const QString& text) const;

private:
    template <typename RunVisitor>
    void forEachRun(const QString& text, RunVisitor visit) const;

    QFont m_font;
    QFontMetricsF m_metrics;
    double m_digitAdvance = 0;
    mutable StaticTextCache m_runs;
};

} // namespace quorvel::ui
