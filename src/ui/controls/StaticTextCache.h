#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QStaticText>
#include <QString>

class QPainter;
class QPointF;

namespace quorvel::ui {

// Strings of one font, laid out once and kept for drawing again. Laying a string out (shaping it)
// is most of the cost of drawing it, and list rows and clocks draw the same few strings over and
// over. The cache forgets everything once it holds `capacity` strings, so it stays small however
// many different strings pass through it.
class StaticTextCache {
public:
    explicit StaticTextCache(const QFont& font, qsizetype capacity = 4096);

    const QFont& font() const { return m_font; }
    const QFontMetricsF& metrics() const { return m_metrics; }

    double width(const QString& text);
    // Draws `text` from `baselineStart` with the painter's pen (the painter's font is set to ours).
    void draw(QPainter& painter, const QPointF& baselineStart, const QString& text);
    // Draws `text`, cut with an ellipsis where it is wider than `maximumWidth`.
    void drawElided(QPainter& painter, const QPointF& baselineStart, const QString& text, double maximumWidth);

    // How many strings are kept now: laid out, measured and cut ones together. Each kind is
    // forgotten on its own once it reaches the capacity.
    qsizetype keptCount() const { return m_texts.size() + m_widths.size() + m_elided.size(); }

private:
    struct ElidedKey {
        QString text;
        int maximumWidth = 0;
        friend bool operator==(const ElidedKey&, const ElidedKey&) = default;
        friend size_t qHash(const ElidedKey& key, size_t seed = 0) { return qHash(key.text, seed) ^ size_t(key.maximumWidth); }
    };

    // A text as drawn in a box of one whole-pixel width: whole or cut, with what decided it.
    struct ElidedText {
        QStaticText shown;
        double advance = 0;  // of the whole text
        bool isWhole = false;
    };

    const QStaticText& laidOut(const QString& text);
    void drawLaidOut(QPainter& painter, const QPointF& baselineStart, const QStaticText& text) const;
    template <typename Map>
    void makeRoom(Map& map) const
    {
        if (map.size() >= m_capacity)
            map.clear();
    }

    QFont m_font;
    QFontMetricsF m_metrics;
    qsizetype m_capacity;
    QHash<QString, QStaticText> m_texts;
    QHash<QString, double> m_widths;
    QHash<ElidedKey, ElidedText> m_elided;
};

} // namespace quorvel::ui
