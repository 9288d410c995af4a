// Main-thread cost of one meter tick: both channels of the peak meter get new levels (as the
// player publishes them) and the window repaints what changed. Baseline, in the same run: one
// repaint of a plain widget of the same size that fills a rectangle. Goal: at most 2×.
#include "BenchSupport.h"
#include "PeakMeterView.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <cstdio>

namespace {

class PlainWidget : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_dark ? Qt::black : Qt::darkGray);
        m_dark = !m_dark;
    }

private:
    bool m_dark = false;
};

constexpr int ticksPerRun = 300;
constexpr int runs = 41;
const QSize meterSize(140, 318);

// Levels that move every tick, as a programme does: a few segments up or down, now and then a jump.
float level(int tick, int channel)
{
    return float(-30 + 24 * std::sin(tick * 0.37 + channel) + 4 * std::sin(tick * 2.1));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    quorvel::ui::PeakMeterView meter;
    meter.resize(meterSize);
    meter.show();
    PlainWidget plain;
    plain.resize(meterSize);
    plain.show();
    QApplication::processEvents();

    int tick = 0;
    const auto meterTicks = [&] {
        for (int i = 0; i < ticksPerRun; ++i, ++tick) {
            meter.setLevels(level(tick, 0), level(tick, 1));
            QApplication::processEvents();
        }
    };
    const auto plainRepaints = [&] {
        for (int i = 0; i < ticksPerRun; ++i) {
            plain.update();
            QApplication::processEvents();
        }
    };
    // Warm up both (the meter draws its layers once for its size here).
    meterTicks();
    plainRepaints();
    // Runs alternate, and each meter run is compared with the baseline run just before it, so that
    // the load of a shared machine, which drifts, weighs on both sides of each ratio alike.
    std::vector<double> meterTimes;
    std::vector<double> plainTimes;
    std::vector<double> ratios;
    for (int r = 0; r < runs; ++r) {
        plainTimes.push_back(bench::medianMilliseconds(1, plainRepaints) / ticksPerRun);
        meterTimes.push_back(bench::medianMilliseconds(1, meterTicks) / ticksPerRun);
        ratios.push_back(meterTimes.back() / plainTimes.back());
    }
    std::printf("meter tick (both channels):        median %.4f ms\n", bench::median(meterTimes));
    std::printf("plain widget repaint (baseline):   median %.4f ms\n", bench::median(plainTimes));
    std::printf("ratio meter / baseline: median %.2f, quartiles %.2f-%.2f (goal <= 2.00)\n", bench::median(ratios),
                bench::percentile(ratios, 25), bench::percentile(ratios, 75));
    return 0;
}
