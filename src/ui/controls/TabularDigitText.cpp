/*
 * Lays text out as runs, one for each ASCII digit and one for each stretch of other characters.
 * Measuring, finding a character and drawing take their positions from the same walk, forEachRun,
 * so they agree on where a run begins. The walk depends on the cell width that the constructor
 * measures.
 */
#include "TabularDigitText.h"

#include <QPainter>
#include <QPointF>

#include <algorithm>

namespace quorvel::ui {

namespace {

bool isAsciiDigit(QChar character)
{
    // Stricter than QChar::isDigit, which also accepts full-width and other scripts' digits; those
    // are not measured for the cell.
    return character >= u'0' && character <= u'9';
}

} // namespace

TabularDigitText::TabularDigitText(const QFont& font)
    : m_font(font)
    , m_metrics(font)
    , m_runs(font, 256)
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
        qsizetype end = start;
        while (end < text.size() && !isAsciiDigit(text[end]))
            ++end;
        const QString run = text.mid(start, end - start);
        visit(run, false, x);
        x += m_runs.width(run);
        start = end;
    }
}

double TabularDigitText::width(const QString& text) const
{
    double total = 0;
    forEachRun(text, [&](const QString& run, bool isDigit, double) {
        total += isDigit ? m_digitAdvance : m_runs.width(run);
    });
    return total;
}

double TabularDigitText::characterOffset(const QString& text, qsizetype index) const
{
    double offset = 0;
    qsizetype runStart = 0;
    forEachRun(text, [&](const QString& run, bool, double x) {
        // In "1:23", index 2 gives one digit cell plus the width of ":".
        if (index >= runStart && index < runStart + run.size())
            offset = run.size() == 1 ? x : x + m_runs.width(run.left(index - runStart));
        runStart += run.size();
    });
    // The end counts as a position, so characterWidth may ask for index + 1 at the last character.
    // A negative index gives 0.
    return index >= text.size() ? width(text) : offset;
}

double TabularDigitText::characterWidth(const QString& text, qsizetype index) const
{
    if (index < 0 || index >= text.size())
        return 0;
    if (isAsciiDigit(text[index]))
        return m_digitAdvance;
    return characterOffset(text, index + 1) - characterOffset(text, index);
}

void TabularDigitText::draw(QPainter& painter, const QPointF& baselineStart, const QString& text) const
{
    painter.save();
    forEachRun(text, [&](const QString& run, bool isDigit, double x) {
        // A digit 5 wide in a cell of 8 moves 1.5 to the right.
        const double centring = isDigit ? (m_digitAdvance - m_runs.width(run)) / 2 : 0;
        m_runs.draw(painter, QPointF(baselineStart.x() + x + centring, baselineStart.y()), run);
    });
    painter.restore();
}

} // namespace quorvel::ui
