// Conversions between linear gains and decibels, and reading typed decibels.
#include "DecibelScale.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace quorvel;

// Two ranges matter throughout: cue gains lie between -60 and +30 dB, while the master volume ends
// at 0 dB.
class DecibelScaleTest : public QObject {
    Q_OBJECT

private slots:
    void cueGain_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<double>("decibels");
        QTest::newRow("unity") << 1.0 << 0.0;
        // The logarithm of 0 is minus infinity, so silence is shown as the floor.
        QTest::newRow("silence") << 0.0 << -60.0;
        QTest::newRow("negative") << -1.0 << -60.0;
        // 0.0005 would be about -66 dB and is raised to -60.
        QTest::newRow("below the floor") << 0.0005 << -60.0;
        QTest::newRow("half") << 0.5 << 20 * std::log10(0.5);
        QTest::newRow("+30 dB") << DecibelScale::maximumCueVolume << 30.0;
        // A factor of 100 is 40 dB, 10 above the cap.
        QTest::newRow("above +30 dB is capped") << 100.0 << 30.0;
    }
    void cueGain()
    {
        QFETCH(double, volume);
        QFETCH(double, decibels);
        QCOMPARE(DecibelScale::cueGainDecibels(volume), decibels);
    }

    void storedFactors_data()
    {
        QTest::addColumn<double>("decibels");
        QTest::addColumn<double>("cueVolume");
        QTest::addColumn<double>("masterVolume");
        QTest::newRow("0 dB") << 0.0 << 1.0 << 1.0;
        // The floor turns back into 10^(-60/20) = 0.001 and not into 0. Silence, which reads as
        // -60 dB, is therefore not restored by a round trip through decibels.
        QTest::newRow("-60 is never silence") << -60.0 << 0.001 << 0.001;
        QTest::newRow("below -60") << -75.0 << 0.001 << 0.001;
        QTest::newRow("-12.5") << -12.5 << std::pow(10.0, -12.5 / 20) << std::pow(10.0, -12.5 / 20);
        // +3 dB is a factor of about 1.41, which a cue may have; the master is held at 1.
        QTest::newRow("+3: the master stops at 0 dB") << 3.0 << std::pow(10.0, 3.0 / 20) << 1.0;
        QTest::newRow("+45: the cue stops at +30 dB") << 45.0 << DecibelScale::maximumCueVolume << 1.0;
    }
    void storedFactors()
    {
        QFETCH(double, decibels);
        QFETCH(double, cueVolume);
        QFETCH(double, masterVolume);
        // This comparison is relative and unsuited to 0, but the smallest expected factor is
        // 0.001.
        QVERIFY(qFuzzyCompare(DecibelScale::cueVolume(decibels), cueVolume));
        QVERIFY(qFuzzyCompare(DecibelScale::masterVolume(decibels), masterVolume));
    }

    void masterGainReadsBack()
    {
        QCOMPARE(DecibelScale::masterGainDecibels(1.0), 0.0);
        QVERIFY(std::abs(DecibelScale::masterGainDecibels(0.5) + 6.0206) < 1e-3);
        QCOMPARE(DecibelScale::masterGainDecibels(0.0), -60.0);
        QCOMPARE(DecibelScale::masterGainDecibels(0.0005), -60.0);
    }

    void typedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<double>("value");
        // The typographic minus sign U+2212, a decimal comma and surrounding white space are all
        // accepted.
        QTest::newRow("minus sign and decimal comma") << QStringLiteral(" \u221212,5\n") << true << -12.5;
        QTest::newRow("ASCII") << QStringLiteral("-6.0") << true << -6.0;
        QTest::newRow("plus") << QStringLiteral("+3") << true << 3.0;
        QTest::newRow("letters") << QStringLiteral("abc") << false << 0.0;
        QTest::newRow("empty") << QString() << false << 0.0;
        // Qt's own text conversion reads inf and nan as numbers, so parseTyped has to refuse
        // values that are not finite.
        QTest::newRow("infinite") << QStringLiteral("inf") << false << 0.0;
        QTest::newRow("not a number") << QStringLiteral("nan") << false << 0.0;
        QTest::newRow("number then text") << QStringLiteral("3 dB") << false << 0.0;
    }
    void typedText()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QFETCH(double, value);
        const std::optional<double> parsed = DecibelScale::parseTyped(text);
        QCOMPARE(parsed.has_value(), parses);
        if (parses)
            QCOMPARE(*parsed, value);
    }

    void roundingOfTypedCueGains_data()
    {
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("setting");
        QTest::newRow("-100 to the floor") << -100.0 << -60.0;
        QTest::newRow("45 to the cap") << 45.0 << 30.0;
        // 1.25 is exact in binary and thus a real tie; rounding half to even would give 1.2.
        QTest::newRow("half away from zero, up") << 1.25 << 1.3;
        QTest::newRow("half away from zero, down") << -1.25 << -1.3;
        // Rounding to tenths reaches the floor without the clamp having to act.
        QTest::newRow("-59.99 rounds to the floor") << -59.99 << -60.0;
    }
    void roundingOfTypedCueGains()
    {
        QFETCH(double, typed);
        QFETCH(double, setting);
        QCOMPARE(DecibelScale::roundedCueGainDecibels(typed), setting);
    }

    void formatting()
    {
        QCOMPARE(DecibelScale::formatted(-6.0206), QStringLiteral("-6.0"));
        QCOMPARE(DecibelScale::formatted(0), QStringLiteral("0.0"));
        QCOMPARE(DecibelScale::formatted(-12.5), QStringLiteral("-12.5"));
    }

    // The gain is added in decibels and the result never falls below the given floor. A factor of
    // 2 adds 6.0206 dB, so -10 becomes -3.9794.
    void levelsAfterAGain()
    {
        constexpr float floor = -80;
        QVERIFY(std::abs(DecibelScale::levelWithGain(-10, 2.0f, floor) + 3.9794f) < 1e-3f);
        QCOMPARE(DecibelScale::levelWithGain(-10, 0, floor), floor);
        QCOMPARE(DecibelScale::levelWithGain(floor, 1, floor), floor);
        // A level just above the floor passes unchanged, so only values below it are replaced.
        QCOMPARE(DecibelScale::levelWithGain(-79.8f, 1, floor), -79.8f);
        // A factor of 0.01 takes off 40 dB; -110 is then raised to the floor of -80.
        QCOMPARE(DecibelScale::levelWithGain(-70, 0.01f, floor), floor);
    }
};

QTEST_GUILESS_MAIN(DecibelScaleTest)
#include "tst_decibel_scale.moc"
