// Text drawn from the cache must land on exactly the pixels that drawing it directly would give:
// the same baseline, the same ellipsis, the same digit cells.
#include "StaticTextCache.h"
#include "SystemFont.h"
#include "TabularDigitText.h"
#include "TextElision.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <functional>

using namespace quorvel::ui;

namespace {

QImage drawn(const std::function<void(QPainter&)>& draw)
{
    QImage image(320, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    draw(painter);
    return image;
}

bool hasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return true;
    return false;
}

} // namespace

class StaticTextCacheTest : public QObject {
    Q_OBJECT

private slots:
    void drawsWhatDirectDrawingDraws_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("maximumWidth");
        QTest::newRow("fits") << QStringLiteral("開演ベル 01") << 300.0;
        QTest::newRow("cut with an ellipsis") << QStringLiteral("A very long cue name that cannot fit in the row") << 140.0;
        QTest::newRow("fractional width") << QStringLiteral("Overture and beginners, please") << 120.6;
    }

    void drawsWhatDirectDrawingDraws()
    {
        QFETCH(QString, text);
        QFETCH(double, maximumWidth);
        const QFont font = SystemFont::font(15, QFont::DemiBold);
        const QFontMetricsF metrics(font);
        StaticTextCache cache(font);
        const QPointF baseline(10, 35);

        const QImage direct = drawn([&](QPainter& painter) {
            painter.setFont(font);
            painter.drawText(baseline, metrics.elidedText(text, Qt::ElideRight, int(maximumWidth)));
        });
        QVERIFY(hasInk(direct));
        // Twice: once laid out, once from what was kept.
        for (int pass = 0; pass < 2; ++pass)
            QCOMPARE(drawn([&](QPainter& painter) { cache.drawElided(painter, baseline, text, maximumWidth); }), direct);
        QCOMPARE(cache.width(text), metrics.horizontalAdvance(text));
    }

    // Each way of using the cache (drawing, measuring, drawing cut) keeps at most `capacity`
    // strings however many pass through, and a string drawn again after it was forgotten lands on
    // the same pixels.
    void forgetsWhenFullAndStillDraws_data()
    {
        QTest::addColumn<int>("use");
        QTest::newRow("draw") << 0;
        QTest::newRow("width") << 1;
        QTest::newRow("draw cut") << 2;
    }
    void forgetsWhenFullAndStillDraws()
    {
        QFETCH(int, use);
        constexpr qsizetype capacity = 4;
        const QFont font = SystemFont::font(13, QFont::Medium);
        StaticTextCache cache(font, capacity);
        const auto useCache = [&](QPainter& painter, const QString& text) {
            if (use == 0)
                cache.draw(painter, {5, 30}, text);
            else if (use == 1)
                painter.drawText(QPointF(5 + cache.width(text), 30), QStringLiteral("|"));
            else
                cache.drawElided(painter, {5, 30}, text, 40);
        };
        const QString kept = QStringLiteral("0:03:00 and more");
        const QImage first = drawn([&](QPainter& painter) { useCache(painter, kept); });
        QVERIFY(hasInk(first));
        QCOMPARE(cache.keptCount(), 1);
        for (int i = 0; i < 10; ++i) {
            (void)drawn([&](QPainter& painter) { useCache(painter, QStringLiteral("cue %1").arg(i)); });
            QVERIFY2(cache.keptCount() <= capacity, qPrintable(QString::number(cache.keptCount())));
        }
        QCOMPARE(drawn([&](QPainter& painter) { useCache(painter, kept); }), first);
    }

    // A name is drawn whole whenever its box is as wide as the name itself, whatever fraction of a
    // pixel its advance ends in (Latin names end in fractions, Japanese ones mostly do not), and
    // cut only when the box is narrower.
    void namesAreWholeWhenTheyFit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("pixelSize");
        QTest::addColumn<int>("weight");
        QTest::addColumn<double>("room");  // added to the name's own advance
        QTest::addColumn<bool>("whole");
        const QList<QString> names{QStringLiteral("Alpha"), QStringLiteral("Jingle"), QStringLiteral("Jazz"),
                                   QStringLiteral("Beta"), QStringLiteral("WWWW"), QStringLiteral("オープニング"),
                                   QStringLiteral("Mix ミックス"), QStringLiteral("開演ベル 01")};
        const QList<std::pair<double, int>> fonts{{17, QFont::DemiBold}, {15, QFont::Bold}, {13, QFont::Medium}};
        const QList<std::pair<double, bool>> rooms{{0.0, true}, {0.4, true}, {-1.5, false}};
        for (const QString& name : names)
            for (const auto& [size, weight] : fonts)
                for (const auto& [room, whole] : rooms)
                    QTest::addRow("%s %g/%d %+g", qPrintable(name), size, weight, room)
                        << name << size << weight << room << whole;
    }
    void namesAreWholeWhenTheyFit()
    {
        QFETCH(QString, name);
        QFETCH(double, pixelSize);
        QFETCH(int, weight);
        QFETCH(double, room);
        QFETCH(bool, whole);
        const QFont font = SystemFont::font(pixelSize, QFont::Weight(weight));
        const QFontMetricsF metrics(font);
        const double width = metrics.horizontalAdvance(name) + room;

        const QString shown = TextElision::elided(metrics, name, width);
        QCOMPARE(shown == name, whole);
        if (!whole)
            QVERIFY2(shown.endsWith(QChar(0x2026)) && metrics.horizontalAdvance(shown) <= width, qPrintable(shown));

        // The list rows draw through the cache: the same pixels as the whole name, or a cut one.
        StaticTextCache cache(font);
        const QImage wholeName = drawn([&](QPainter& painter) { cache.draw(painter, {10, 35}, name); });
        const QImage inBox = drawn([&](QPainter& painter) { cache.drawElided(painter, {10, 35}, name, width); });
        QCOMPARE(inBox == wholeName, whole);
    }

    void tabularDigitsKeepTheirCells()
    {
        // The same object draws the same text the same way each time, and each digit stays
        // centred in its cell: "1" and "8" start their cells at the same x.
        const TabularDigitText digits(SystemFont::font(20, QFont::Bold));
        const QImage once = drawn([&](QPainter& painter) { digits.draw(painter, {10, 40}, QStringLiteral("01:18")); });
        QCOMPARE(drawn([&](QPainter& painter) { digits.draw(painter, {10, 40}, QStringLiteral("01:18")); }), once);
        QCOMPARE(digits.width(QStringLiteral("11")), digits.width(QStringLiteral("88")));
        QCOMPARE(digits.width(QStringLiteral("1:1")),
                 2 * digits.digitAdvance() + QFontMetricsF(digits.font()).horizontalAdvance(QStringLiteral(":")));
    }
};

QTEST_MAIN(StaticTextCacheTest)
#include "tst_static_text_cache.moc"
