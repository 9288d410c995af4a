#include "IconCatalogue.h"

#include <QFontDatabase>
#include <QHash>
#include <QIconEngine>
#include <QPainter>

namespace quorvel::ui::IconCatalogue {

namespace {

// Codepoints from the font's own table (scss/_variables.scss of fonts-material-design-icons-iconfont).
const QHash<QString, char32_t>& codepoints()
{
    static const QHash<QString, char32_t> table{
        {QStringLiteral("plus.square"), 0xe146},  // add_box
        {QStringLiteral("folder"), 0xe2c7},       // folder
        {QStringLiteral("pause.circle.fill"), 0xe035},  // pause_circle_filled
        {QStringLiteral("play.circle.fill"), 0xe038},   // play_circle_filled
        {QStringLiteral("stop.circle.fill"), 0xef71},   // stop_circle
    };
    return table;
}

const QString& materialFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.constFirst();
    }();
    return family;
}

// Paints one glyph to fill the requested rectangle.
class GlyphIconEngine final : public QIconEngine {
public:
    GlyphIconEngine(QString family, char32_t glyph, QColor colour)
        : m_family(std::move(family))
        , m_glyph(glyph)
        , m_colour(colour)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QFont font(m_family);
        font.setPixelSize(std::min(rect.width(), rect.height()));
        painter->save();
        painter->setFont(font);
        QColor colour = m_colour;
        if (mode == QIcon::Disabled)
            colour.setAlphaF(colour.alphaF() * 0.4);
        painter->setPen(colour);
        painter->drawText(rect, Qt::AlignCenter, QString::fromUcs4(&m_glyph, 1));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap image(size);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return image;
    }

    QIconEngine* clone() const override { return new GlyphIconEngine(m_family, m_glyph, m_colour); }

private:
    QString m_family;
    char32_t m_glyph;
    QColor m_colour;
};

} // namespace

std::optional<char32_t> codepoint(const QString& name)
{
    const auto found = codepoints().constFind(name);
    if (found == codepoints().constEnd())
        return std::nullopt;
    return *found;
}

QIcon icon(const QString& name, const QColor& colour)
{
    const std::optional<char32_t> glyph = codepoint(name);
    if (!glyph || materialFamily().isEmpty())
        return {};
    return QIcon(new GlyphIconEngine(materialFamily(), *glyph, colour));
}

} // namespace quorvel::ui::IconCatalogue
