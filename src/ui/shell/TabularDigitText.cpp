/*
 * Lays out text so that changing digits do not shift what follows: each ASCII digit takes a cell
 * as wide as the font's widest digit, and other characters keep their natural width. Measuring and
 * drawing both walk the text through forEachRun, so their positions agree.
 */
#include "TabularDigitText.h"

#include <QPainter>
#include <QPointF>

#include <algorithm>

namespace quorvel::ui {

namespace {

bool isAsciiDigit(QChar character)
{
    return character >= u'0' && character <= u'9';
}

} // namespace

TabularDigitText::TabularDigitText(const QFont& font)
    : m_font(font)
    , m_metrics(font)
{
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        m_digitAdvance = std::max(m_digitAdvance, m_metrics.horizontalAdvance(QChar(digit)));
}

// Calls visit(run, isDigit, x) for each single digit and each stretch of other characters, with
// x the run's left edge from the start of the text.
template <typename RunVisitor>
void TabularDigitText::forEachRun(const QString& text, RunVisitor visit) const
{
    double x = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        if (isAsciiDigit(text[start])) {
            visit(text.mid(start, 1), true, x);
            x += m_digitAdvance;
            ++start;
            continue;
        }
        // Other characters are gathered into one run and measured together, so kerning and joined
        // shapes within it are kept.
        qsizetype end = start;
        while (end < text.size() && !isAsciiDigit(text[end]))
            ++end;
        const QString run = text.mid(start, end - start);
        visit(run, false, x);
        x += m_metrics.horizontalAdvance(run);
        start = end;
    }
}

double TabularDigitText::width(const QString& text) const
{
    double total = 0;
    forEachRun(text, [&](const QString& run, bool isDigit, double) {
        total += isDigit ? m_digitAdvance : m_metrics.horizontalAdvance(run);
    });
    return total;
}

void TabularDigitText::draw(QPainter& painter, const QPointF& baselineStart, const QString& text) const
{
    // The save and restore pair gives the caller's painter its own font back.
    painter.save();
    painter.setFont(m_font);
    forEachRun(text, [&](const QString& run, bool isDigit, double x) {
        // A narrow digit is centred in its cell: a glyph 6 wide in a cell of 10 moves right by 2.
        const double centring = isDigit ? (m_digitAdvance - m_metrics.horizontalAdvance(run)) / 2 : 0;
        painter.drawText(QPointF(baselineStart.x() + x + centring, baselineStart.y()), run);
    });
    painter.restore();
}

} // namespace quorvel::ui
