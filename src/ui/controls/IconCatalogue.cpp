/*
 * Draws named icons as glyphs of an icon font. A name is looked up in a fixed table, and the glyph
 * is either drawn straight away with paint() or wrapped by icon() in an engine that draws it later
 * at whatever size is asked for. Both routes share the table, the font family, which is loaded on
 * first use, and the rule for mirrored names. An unknown name or a font that did not load yields
 * false or a null icon, so callers can go on without a picture.
 */
#include "IconCatalogue.h"

#include <QFontDatabase>
#include <QHash>
#include <QIconEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel::ui::IconCatalogue {

namespace {

// Codepoints from the font's own table (scss/_variables.scss of fonts-material-design-icons-iconfont).
const QHash<QString, char32_t>& codepoints()
{
    // Built on the first call and constant afterwards. Lookups are exact and case-sensitive. Both
    // sidebar names share one codepoint, so the codepoint alone does not tell whether to mirror;
    // the name is needed too.
    static const QHash<QString, char32_t> table{
        {QStringLiteral("backward.end.fill"), 0xe045},       // skip_previous
        {QStringLiteral("checkmark.circle.fill"), 0xe86c},   // check_circle
        {QStringLiteral("cursorarrow.click"), 0xe913},       // touch_app
        {QStringLiteral("folder"), 0xe2c7},                  // folder
        {QStringLiteral("forward.end.fill"), 0xe044},        // skip_next
        {QStringLiteral("list.bullet"), 0xe241},             // format_list_bulleted
        {QStringLiteral("lock.fill"), 0xe897},               // lock
        {QStringLiteral("lock.open.fill"), 0xe898},          // lock_open
        {QStringLiteral("minus.magnifyingglass"), 0xe900},   // zoom_out
        {QStringLiteral("pause.circle.fill"), 0xe035},       // pause_circle_filled
        {QStringLiteral("pause.fill"), 0xe034},              // pause
        {QStringLiteral("play.circle.fill"), 0xe038},        // play_circle_filled
        {QStringLiteral("play.fill"), 0xe037},               // play_arrow
        {QStringLiteral("plus"), 0xe145},                    // add
        {QStringLiteral("plus.magnifyingglass"), 0xe8ff},    // zoom_in
        {QStringLiteral("plus.square"), 0xe146},             // add_box
        {QStringLiteral("repeat"), 0xe040},                  // repeat
        {QStringLiteral("repeat.1"), 0xe041},                // repeat_one
        {QStringLiteral("shuffle"), 0xe043},                 // shuffle
        {QStringLiteral("sidebar.left"), 0xf114},            // view_sidebar, drawn mirrored
        {QStringLiteral("sidebar.right"), 0xf114},           // view_sidebar
        {QStringLiteral("speaker.slash.fill"), 0xe04f},      // volume_off
        {QStringLiteral("speaker.wave.2.fill"), 0xe050},     // volume_up
        {QStringLiteral("stop.circle.fill"), 0xef71},        // stop_circle
        {QStringLiteral("stop.fill"), 0xe047},               // stop
        {QStringLiteral("trash"), 0xe872},                   // delete
        {QStringLiteral("waveform"), 0xe1b8},                // graphic_eq
        {QStringLiteral("waveform.badge.scissors"), 0xe14e}, // content_cut
        {QStringLiteral("waveform.slash"), 0xe440},          // music_off
        {QStringLiteral("xmark"), 0xe5cd},                   // close
    };
    return table;
}

// The font draws its sidebar on the right; the left one is its mirror image.
bool isMirroredName(const QString& name)
{
    return name == QLatin1String("sidebar.left");
}

const QString& materialFamily()
{
    // Runs once, and a failure is remembered as well: a font file that appears later is not
    // noticed until the next start. Qt's font database needs the application object, so no icon
    // may be requested before that exists.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"));
        // addApplicationFont() returns -1 when it cannot load the file. That case and a font
        // without families both end as an empty string, which is what the callers test for.
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.constFirst();
    }();
    return family;
}

// Paints one glyph to fill the requested rectangle.
class GlyphIconEngine final : public QIconEngine {
public:
    // Takes everything it draws with as values, so an icon keeps the colour it was made with;
    // after a change of appearance a new icon has to be requested.
    GlyphIconEngine(QString family, char32_t glyph, QColor colour, bool mirrored)
        : m_family(std::move(family))
        , m_glyph(glyph)
        , m_colour(colour)
        , m_mirrored(mirrored)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QFont font(m_family);
        // The shorter side decides: a rectangle of 40 x 20 gets a glyph of 20 pixels, centred
        // across the width.
        font.setPixelSize(std::min(rect.width(), rect.height()));
        // Saved because the font, the pen and above all the mirroring would otherwise carry over
        // into the caller's later drawing.
        painter->save();
        painter->setFont(font);
        QColor colour = m_colour;
        // Multiplies the existing alpha instead of replacing it, so a colour that is already
        // translucent fades further: 0.5 becomes 0.2.
        if (mode == QIcon::Disabled)
            colour.setAlphaF(colour.alphaF() * 0.4);
        painter->setPen(colour);
        if (m_mirrored) {
            // Mirrors about the rectangle's own centre line, mapping x to 2 * left + width - x.
            // For left 10 and width 20 the edges 10 and 30 swap places, so the glyph stays inside
            // the rectangle. Flipping without this shift would throw it to the other side of the
            // origin.
            painter->translate(2 * rect.x() + rect.width(), 0);
            painter->scale(-1, 1);
        }
        painter->drawText(rect, Qt::AlignCenter, QString::fromUcs4(&m_glyph, 1));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap image(size);
        // A new pixmap's contents are undefined until it is filled, and the glyph covers only part
        // of it.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return image;
    }

    // QIcon calls this when a shared icon has to become a separate copy; the new engine belongs to
    // the caller.
    QIconEngine* clone() const override { return new GlyphIconEngine(m_family, m_glyph, m_colour, m_mirrored); }

private:
    QString m_family;
    char32_t m_glyph;
    QColor m_colour;
    bool m_mirrored;
};

} // namespace

std::optional<char32_t> codepoint(const QString& name)
{
    const auto found = codepoints().constFind(name);
    if (found == codepoints().constEnd())
        return std::nullopt;
    return *found;
}

QString fontFamily()
{
    return materialFamily();
}

bool isMirrored(const QString& name)
{
    return isMirroredName(name);
}

// Returns false before touching the painter when there is nothing to draw, which includes a
// rectangle without width or height.
bool paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& colour)
{
    const std::optional<char32_t> glyph = codepoint(name);
    if (!glyph || materialFamily().isEmpty() || rect.isEmpty())
        return false;
    QFont font(materialFamily());
    // Rounded to whole pixels, so 19.6 becomes 20. The minimum of 1 covers rectangles smaller than
    // half a pixel, which would round to 0, a size QFont rejects.
    font.setPixelSize(std::max(1, int(std::lround(std::min(rect.width(), rect.height())))));
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    // The same reflection as in GlyphIconEngine::paint(); the two have to stay alike, or an icon
    // would face differently depending on the route it is drawn by.
    if (isMirroredName(name)) {
        painter.translate(2 * rect.x() + rect.width(), 0);
        painter.scale(-1, 1);
    }
    painter.drawText(rect, Qt::AlignCenter, QString::fromUcs4(&*glyph, 1));
    painter.restore();
    return true;
}

QIcon icon(const QString& name, const QColor& colour)
{
    const std::optional<char32_t> glyph = codepoint(name);
    if (!glyph || materialFamily().isEmpty())
        return {};
    // The QIcon takes ownership of the engine and deletes it with its last copy.
    return QIcon(new GlyphIconEngine(materialFamily(), *glyph, colour, isMirroredName(name)));
}

} // namespace quorvel::ui::IconCatalogue
