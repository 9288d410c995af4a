/*
 * Checks the logo widget by comparing what it draws with the picture in the application's
 * resources. One test confirms the picture loads at 512 by 512, the size the centre sample relies
 * on. The drawing tests size a view to its own hint, grab it without showing it and compare
 * colours by their largest channel difference. The last test shows the view in a window and
 * queries its accessible interface.
 */
#include "BrandLogoView.h"

#include <QAccessible>
#include <QImage>
#include <QtTest>

#include <cstdlib>

using namespace quorvel::ui;

namespace {

const QString logoResource = QStringLiteral(":/BrandLogo.png");

// Alpha is ignored: (10, 20, 30) against (12, 15, 30) gives 5, from green.
int largestChannelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

} // namespace

class BrandLogoViewTest : public QObject {
    Q_OBJECT

private slots:
    void logoIsCompiledIn()
    {
        const QImage logo(logoResource);
        QVERIFY(!logo.isNull());
        QCOMPARE(logo.size(), QSize(512, 512));
    }

    void startScreenSizeShowsTheLogo()
    {
        BrandLogoView view(76);
        QCOMPARE(view.sizeHint(), QSize(76, 76));
        view.resize(view.sizeHint());
        const QImage shown = view.grab().toImage();
        // A grab is in device pixels, so this equality holds only at a device pixel ratio of 1.
        QCOMPARE(shown.size(), QSize(76, 76));
        const QRgb logoCentre = QImage(logoResource).pixel(256, 256);
        // Pixel 38 of 76 lies where 256 of 512 does, but it covers nearly 7 source pixels each
        // way, hence the loose limit.
        QVERIFY2(largestChannelDifference(shown.pixel(38, 38), logoCentre) <= 24,
                 qPrintable(QString::number(shown.pixel(38, 38), 16)));
    }

    void scalesFromTheFullPictureSmoothly_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("start screen size") << 76;
        QTest::newRow("small") << 24;
        QTest::newRow("larger") << 200;
    }

    void scalesFromTheFullPictureSmoothly()
    {
        QFETCH(int, side);
        BrandLogoView view(side);
        view.resize(view.sizeHint());
        const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown.size(), QSize(side, side));

        // Every opaque pixel matches an area-averaged reduction of the full picture: a shortcut
        // that samples only a few source pixels (or enlarges a smaller copy) shows up at the
        // thin waveform bars.
        const QImage reference = QImage(logoResource)
                                     .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     .convertToFormat(QImage::Format_ARGB32);
        int worst = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                // Where the logo is translucent, the grab also holds the widget's background, so
                // those pixels cannot be compared with the reference.
                if (qAlpha(reference.pixel(x, y)) == 255)
                    worst = std::max(worst, largestChannelDifference(shown.pixel(x, y), reference.pixel(x, y)));
            }
        }
        QVERIFY2(worst <= 8, qPrintable(QString::number(worst)));
    }

    void isHiddenFromAssistiveTechnology()
    {
        // Shown, so that "invisible" can only come from the view hiding itself.
        QWidget window;
        // The window on the stack owns the view and deletes it.
        auto* view = new BrandLogoView(76, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
        QVERIFY(accessible);
        QVERIFY(accessible->text(QAccessible::Name).isEmpty());
        QVERIFY(accessible->state().invisible);
    }
};

QTEST_MAIN(BrandLogoViewTest)
#include "tst_brand_logo_view.moc"
