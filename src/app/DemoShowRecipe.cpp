/*
 * Composes FFmpeg filter graphs as text and lists them as the cues of the standard show. Small
 * helpers write the formulas for chords, bells and drums; larger ones chain them with loops, trims
 * and fades into a graph that ends in a stereo [out] pad. Nothing sounds here: the strings are
 * data for whoever runs the graphs. The Japanese notes of the cues quote lengths, gains and trim
 * points, so they have to change together with the numbers passed beside them.
 */
#include "DemoShowRecipe.h"

#include <QStringList>

namespace quorvel {

namespace {

constexpr int kSampleRate = 44100;

// Note frequencies in Hz.
constexpr double C2 = 65.41, D2 = 73.42, E2 = 82.41, F2 = 87.31, G2 = 98.00, A2 = 110.00, Bb2 = 116.54;
constexpr double C3 = 130.81, D3 = 146.83, E3 = 164.81, F3 = 174.61, G3 = 196.00, A3 = 220.00, Bb3 = 233.08,
                 B3 = 246.94;
constexpr double C4 = 261.63, D4 = 293.66, E4 = 329.63, F4 = 349.23, G4 = 392.00;
constexpr double C5 = 523.25, E5 = 659.25, F5 = 698.46, A5 = 880.00, C6 = 1046.50, F6 = 1396.91;

// Ten significant digits hide binary rounding, and QString::number writes a decimal point in every
// locale, which the filter syntax needs.
QString number(double value)
{
    return QString::number(value, 'g', 10);
}

// An expression as a filter option: quoted, with its commas escaped from the option parser.
QString expressionOption(QString expression)
{
    // The parameter is a copy, so replacing in place leaves the caller's text alone. The quotes
    // also protect semicolons, as in rhythmLoop, which would otherwise end the filter chain.
    return QLatin1Char('\'') + expression.replace(QLatin1Char(','), QStringLiteral("\\,")) + QLatin1Char('\'');
}

QString expressionSource(const QString& expression, double seconds)
{
    // The expression goes in with the first arg call, so it must contain no %2 or %3 of its own:
    // the later calls would fill those in too.
    return QStringLiteral("aevalsrc=exprs=%1:s=%2:d=%3").arg(expressionOption(expression)).arg(kSampleRate).arg(number(seconds));
}

// A single aevalsrc expression gives one channel; this copies it to the left and the right.
const QString toStereo = QStringLiteral("pan=stereo|c0=c0|c1=c0");

struct Chord {
    QList<double> frequencies;
    double seconds = 4;
};

// How a chord sounds: the level of each voice and its envelope, a struck attack that decays
// and is released just before the next chord, so that chords join without clicks.
struct Touch {
    // Amplitude of a voice's fundamental; its octave adds a quarter more. Five voices at 0.16 add
    // up to at most 5 * (0.16 + 0.04) = 1, full scale, before the envelope.
    double voiceLevel = 0.16;
    double attackRate = 25;  // 1/s
    double decayRate = 0.45;  // 1/s
};

QString chordSource(const Chord& chord, const Touch& touch)
{
    QStringList voices;
    // Each voice is a sine at its frequency plus one an octave higher, which is why the second has
    // 4*PI.
    for (double f : chord.frequencies)
        voices << QStringLiteral("%1*sin(2*PI*%2*t)+%3*sin(4*PI*%2*t)")
                      .arg(number(touch.voiceLevel), number(f), number(touch.voiceLevel / 4));
    // Three factors: the attack rises from 0, the decay falls slowly, and the release is held at 1
    // until a third of a second before the end, then drops to 0. For a 4 s chord the release
    // begins at about 3.67 s. The time t starts at 0 in each chord because each has a source of
    // its own.
    const QString envelope = QStringLiteral("(1-exp(-t*%1))*exp(-t*%2)*min(1,(%3-t)*3)")
                                 .arg(number(touch.attackRate), number(touch.decayRate), number(chord.seconds));
    return expressionSource(QLatin1Char('(') + voices.join(QLatin1Char('+')) + QStringLiteral(")*") + envelope,
                            chord.seconds);
}

// The chords one after the other; the fragment ends in the joined stream, unlabelled.
QString progression(const QList<Chord>& chords, const Touch& touch, const QString& label)
{
    QString graph;
    QString inputs;
    for (qsizetype i = 0; i < chords.size(); ++i) {
        // Two chords labelled c give "source[c0];source[c1];[c0][c1]concat=n=2:v=0:a=1". The label
        // must not produce a pad name that the rest of the graph uses.
        const QString pad = QStringLiteral("[%1%2]").arg(label).arg(i);
        graph += chordSource(chords.at(i), touch) + pad + QLatin1Char(';');
        inputs += pad;
    }
    return graph + inputs + QStringLiteral("concat=n=%1:v=0:a=1").arg(chords.size());
}

double totalSeconds(const QList<Chord>& chords)
{
    double total = 0;
    for (const Chord& chord : chords)
        total += chord.seconds;
    return total;
}

// The progression repeated to `seconds`, faded in and out gently.
QString music(const QList<Chord>& chords, const Touch& touch, double seconds, double fadeIn, double fadeOut)
{
    // The loop size is counted in samples: four chords of 4 s are 16 * 44100 = 705600, and 48 s
    // hold exactly three passes. The loop itself is endless, so atrim has to follow it or the
    // stream would not end. The fade-out starts at seconds - fadeOut, 45 s for a 3 s fade, and so
    // finishes on the last sample.
    return progression(chords, touch, QStringLiteral("c"))
        + QStringLiteral(",aloop=loop=-1:size=%1,atrim=duration=%2,afade=t=in:d=%3,afade=t=out:st=%4:d=%5,%6[out]")
              .arg(qint64(totalSeconds(chords) * kSampleRate))
              .arg(number(seconds), number(fadeIn), number(seconds - fadeOut), number(fadeOut), toStereo);
}

// A struck bell at `at` seconds: a few harmonics, the upper ones dying sooner.
QString bell(double frequency, double at, double level)
{
    // Time since the strike. Before it this is negative and the decays would grow instead of fall,
    // so the gte factor keeps the bell at zero until then.
    const QString tau = QStringLiteral("(t-%1)").arg(number(at));
    return QStringLiteral("%1*gte(t,%2)*(sin(2*PI*%3*%4)*exp(-1.5*%4)+0.5*sin(4*PI*%3*%4)*exp(-3*%4)"
                          "+0.25*sin(6*PI*%3*%4)*exp(-4*%4))*(1-exp(-200*%4))")
        .arg(number(level), number(at), number(frequency), tau);
}

// Strikes note i at i * spacing and mixes all the bells in one expression: four notes 0.35 s apart
// start at 0, 0.35, 0.7 and 1.05 s. The closing fade takes the last half second, so `seconds` must
// leave room for the last bell to ring before it.
QString chime(const QList<double>& notes, double spacing, double level, double seconds)
{
    QStringList bells;
    for (qsizetype i = 0; i < notes.size(); ++i)
        bells << bell(notes.at(i), double(i) * spacing, level);
    return expressionSource(bells.join(QLatin1Char('+')), seconds)
        + QStringLiteral(",afade=t=out:st=%1:d=0.5,%2[out]").arg(number(seconds - 0.5), toStereo);
}

// Two bars at 120 BPM that repeat seamlessly: a kick on every beat, a snare on 2 and 4, a
// hi-hat between the beats.
QString rhythmLoop()
{
    // Registers 0, 1 and 2 hold the time since the last kick, snare and hi-hat. The offsets place
    // the hits: mod(t+0.5,1) is zero at 0.5 s and 1.5 s, beats 2 and 4, and mod(t+0.25,0.5) at
    // 0.25 s and 0.75 s. The kick's phase term makes its pitch fall from 50 + 4 * 30 = 170 Hz
    // towards 50 Hz. 2*random-1 turns a value from 0 to 1 into noise around zero, and the two
    // random indexes keep separate sequences.
    const QString expression = QStringLiteral(
        "st(0,mod(t,0.5));st(1,mod(t+0.5,1));st(2,mod(t+0.25,0.5));"
        "0.7*(0.55*sin(2*PI*(50*ld(0)+4*(1-exp(-30*ld(0)))))*exp(-9*ld(0))"
        "+(0.25*(2*random(5)-1)+0.2*sin(2*PI*185*ld(1)))*exp(-18*ld(1))"
        "+0.1*(2*random(6)-1)*exp(-60*ld(2)))");
    // Four seconds are a whole number of the 0.5 s and 1 s patterns, so the end meets the start.
    return expressionSource(expression, 4) + QLatin1Char(',') + toStereo + QStringLiteral("[out]");
}

// A steady chord with a slow swell whose every component completes whole cycles in 10 s, so
// that the 10 s period loops without a seam.
QString steadyPad(double seconds)
{
    // Frequencies here may have one decimal at most: 164.8 Hz makes 1648 cycles in 10 s, while
    // 164.81 would make 1648.1 and click at the seam. The 0.2 Hz swell makes two.
    const QString expression = QStringLiteral(
        "(0.12*sin(2*PI*110*t)+0.12*sin(2*PI*110.2*t)+0.09*sin(2*PI*164.8*t)+0.09*sin(2*PI*220*t)"
        "+0.08*sin(2*PI*220.2*t)+0.07*sin(2*PI*261.6*t)+0.06*sin(2*PI*329.6*t))*(0.85+0.15*sin(2*PI*0.2*t))");
    return expressionSource(expression, 10)
        + QStringLiteral(",aloop=loop=-1:size=%1,atrim=duration=%2,afade=t=in:d=0.5,afade=t=out:st=%3:d=0.5,%4[out]")
              .arg(10 * kSampleRate)
              .arg(number(seconds), number(seconds - 0.5), toStereo);
}

// Music from `lead` seconds on, over a faint room tone that runs from the first to the last
// sample: the silence before and the tail after are what trimming removes.
QString musicInRoomTone(const QList<Chord>& chords, const Touch& touch, double lead, double seconds)
{
    // The delay is in milliseconds, 2000 for a lead of 2 s. apad only lengthens, so lead plus the
    // chords must fit into `seconds`. normalize=0 keeps amix from lowering the music for the sake
    // of the second input, and the fixed seed gives the same noise on each run.
    return progression(chords, touch, QStringLiteral("c"))
        + QStringLiteral(",adelay=%1,apad=whole_dur=%2[music];"
                         "anoisesrc=color=brown:amplitude=0.02:seed=1:r=%3:d=%2[room];"
                         "[music][room]amix=inputs=2:normalize=0,%4[out]")
              .arg(qint64(lead * 1000))
              .arg(number(seconds))
              .arg(kSampleRate)
              .arg(toStereo);
}

QString spokenCountIn()
{
    // Unlike the other graphs this one reads input 0, so its Sound must carry a speech text. Half
    // a second of silence follows the words.
    return QStringLiteral("[0:a]aresample=%1,volume=0.8,apad=pad_dur=0.5,%2[out]").arg(kSampleRate).arg(toStereo);
}

} // namespace

DemoShowRecipe DemoShowRecipe::standard()
{
    const Touch struck;
    // Quieter than the default, with a slow attack that is 63% up after 0.25 s instead of 0.04 s,
    // and a longer decay.
    const Touch soft{0.12, 4, 0.25};
    // A chord without a length of its own lasts the default 4 s.
    const QList<Chord> opening{{{C3, C4, E4, G4}}, {{A2, A3, C4, E4}}, {{F2, F3, A3, C4}}, {{G2, G3, B3, D4}}};
    const QList<Chord> interval{{{F2, F3, A3, C4, F4}, 6}, {{D2, D3, F3, A3, D4}, 6}, {{Bb2, F3, Bb3, D4, F4}, 6},
                                {{C2, C3, G3, C4, E4}, 6}};
    const QList<Chord> ending{{{F2, F3, A3, C4}}, {{G2, G3, B3, D4}}, {{E2, E3, G3, B3}}, {{A2, A3, C4, E4}},
                              {{C3, C4, E4, G4}, 8}};

    DemoShowRecipe recipe;
    recipe.projectName = QStringLiteral("デモ");
    recipe.speechVoice = QStringLiteral("ja");

    Playlist main{QStringLiteral("本編"), {}};
    main.cues << CueRecipe{{QStringLiteral("count-in.flac"), spokenCountIn(), QStringLiteral("ワン、ツー、スリー、フォー")},
                           QStringLiteral("カウントイン"),
                           QStringLiteral("声で「ワン、ツー、スリー、フォー」。最初のキューの確認に。"),
                           QStringLiteral("#F5A623")};
    main.cues << CueRecipe{{QStringLiteral("opening.flac"), music(opening, struck, 48, 0.5, 3), std::nullopt},
                           QStringLiteral("オープニング"),
                           QStringLiteral("和音がゆっくり移り変わる48秒の曲。フェードイン・フェードアウトを試せます。"),
                           QStringLiteral("#E5533D")};
    main.cues << CueRecipe{{QStringLiteral("scene-change-pad.flac"), steadyPad(60), std::nullopt},
                           QStringLiteral("場面転換のパッド"),
                           QStringLiteral("1分間変わらずに鳴る和音。次のキューへのクロスフェードがよく聞こえます。"),
                           QStringLiteral("#4A90E2")};
    main.cues << CueRecipe{{QStringLiteral("rhythm-loop.flac"), rhythmLoop(), std::nullopt},
                           QStringLiteral("リズムループ"),
                           QStringLiteral("ちょうど4秒（120 BPM で2小節）。途切れずに繰り返せるのでリピートを試せます。"),
                           QStringLiteral("#7ED321")};
    // The level of 0.06 is low on purpose: the cue's +6 dB about doubles it.
    main.cues << CueRecipe{{QStringLiteral("small-chime.flac"), chime({E5, C5}, 0.8, 0.06, 5), std::nullopt},
                           QStringLiteral("小さなチャイム"),
                           QStringLiteral("小さく録った音を +6 dB 上げています。"),
                           QStringLiteral("#9B59B6"),
                           6};
    // The chords last 4 * 4 + 8 = 24 s and start after the 2 s lead, which gives the trim points 2
    // and 26 in a 30 s file. The fields are filled by position, so the gain of 0 has to be written
    // out to reach the trims.
    main.cues << CueRecipe{{QStringLiteral("ending.flac"), musicInRoomTone(ending, struck, 2, 30), std::nullopt},
                           QStringLiteral("エンディング"),
                           QStringLiteral("前の無音と後ろの環境音をトリムしています（2.0〜26.0秒）。"),
                           QStringLiteral("#E07B39"),
                           0,
                           2.0,
                           26.0};

    Playlist intermission{QStringLiteral("休憩"), {}};
    intermission.cues << CueRecipe{{QStringLiteral("intermission-music.flac"), music(interval, soft, 120, 2, 4), std::nullopt},
                                   QStringLiteral("休憩中のBGM"),
                                   QStringLiteral("2分間の穏やかな曲。ゲインを −6 dB 下げています。"),
                                   QStringLiteral("#50E3C2"),
                                   -6};
    intermission.cues << CueRecipe{{QStringLiteral("second-half-chime.flac"), chime({F5, A5, C6, F6}, 0.35, 0.2, 5),
                                    std::nullopt},
                                   QStringLiteral("後半開始のチャイム"),
                                   QStringLiteral("休憩の終わりを知らせる4音のチャイム。"),
                                   QStringLiteral("#F8E71C")};

    recipe.playlists = {main, intermission};
    return recipe;
}

} // namespace quorvel
