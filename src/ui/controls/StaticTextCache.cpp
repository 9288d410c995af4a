#include "StaticTextCache.h"

#include "TextElision.h"

#include <QPainter>
#include <QPointF>

#include <cmath>

namespace quorvel::ui {

namespace {

QStaticText plainStaticText(const QString& text, const QFont& font)
{
    QStaticText laidOut(text);
    laidOut.setTextFormat(Qt::PlainText);
    laidOut.prepare(QTransform(), font);
    return laidOut;
}

} // namespace

StaticTextCache::StaticTextCache(const QFont& font, qsizetype capacity)
    : m_font(font)
    , m_metrics(font)
    , m_capacity(capacity)
{
}

double StaticTextCache::width(const QString& text)
{
    if (const auto found = m_widths.constFind(text); found != m_widths.cend())
        return *found;
    makeRoom(m_widths);
    const double width = m_metrics.horizontalAdvance(text);
    m_widths.insert(text, width);
    return width;
}

const QStaticText& StaticTextCache::laidOut(const QString& text)
{
    if (const auto found = m_texts.constFind(text); found != m_texts.cend())
        return *found;
    makeRoom(m_texts);
    return *m_texts.insert(text, plainStaticText(text, m_font));
}

void StaticTextCache::drawLaidOut(QPainter& painter, const QPointF& baselineStart, const QStaticText& text) const
{
    painter.setFont(m_font);
    // A laid-out text is placed by its top left; its first baseline sits one ascent below.
    painter.drawStaticText(QPointF(baselineStart.x(), baselineStart.y() - m_metrics.ascent()), text);
}

void StaticTextCache::draw(QPainter& painter, const QPointF& baselineStart, const QString& text)
{
    drawLaidOut(painter, baselineStart, laidOut(text));
}

void StaticTextCache::drawElided(QPainter& painter, const QPointF& baselineStart, const QString& text,
                                 double maximumWidth)
{
    // Widths differ by fractions of a pixel as a column is resized; whole pixels keep one entry.
    // Within one, a text whose advance ends in that pixel fits some widths and not others: it is
    // drawn whole whenever it fits, whatever fraction of a pixel it fits by.
    const ElidedKey key{text, int(std::floor(maximumWidth))};
    auto found = m_elided.constFind(key);
    if (found != m_elided.cend() && found->isWhole == TextElision::fits(found->advance, maximumWidth)) {
        drawLaidOut(painter, baselineStart, found->shown);
        return;
    }
    const double advance = found != m_elided.cend() ? found->advance : m_metrics.horizontalAdvance(text);
    const bool isWhole = TextElision::fits(advance, maximumWidth);
    if (found == m_elided.cend())
        makeRoom(m_elided);
    const QString shown = isWhole ? text : m_metrics.elidedText(text, Qt::ElideRight, key.maximumWidth);
    found = m_elided.insert(key, ElidedText{plainStaticText(shown, m_font), advance, isWhole});
    drawLaidOut(painter, baselineStart, found->shown);
}

} // namespace quorvel::ui
