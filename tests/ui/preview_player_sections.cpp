// Renders the player header and the waveform section of a playing cue to PNG files, at full and
// at half scale, in the light and the dark palette: preview_player_sections <folder>.

#include "ApplicationPalette.h"
#include "ApplicationRig.h"
#include "PlayerHeaderView.h"
#include "WaveformModel.h"
#include "WaveformSectionView.h"
#include "WaveformView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>

#include <cmath>

using namespace quorvel;
using namespace quorvel::ui;

namespace {

// A header above a waveform section, as the player area stacks them (14 padding, 4 apart).
QImage renderSections(ApplicationRig& rig, WaveformModel& model, int width, double scale)
{
    QWidget frame;
    frame.setAutoFillBackground(true);
    auto* header = new PlayerHeaderView(rig.services, &frame);
    auto* waveform = new WaveformSectionView(rig.services, model, &frame);
    const double padding = 14 * scale;
    const int headerHeight = int(std::lround(PlayerHeaderView::headerDesignHeight() * scale));
    const int waveformHeight = int(std::lround(WaveformSectionView::sectionDesignHeight * scale));
    header->setGeometry(int(padding), int(padding), int(width - 2 * padding), headerHeight);
    waveform->setGeometry(int(padding), int(padding) + headerHeight + int(4 * scale), int(width - 2 * padding),
                          waveformHeight);
    frame.resize(width, int(2 * padding) + headerHeight + int(4 * scale) + waveformHeight);
    QElapsedTimer waited;
    waited.start();
    while (model.isLoading() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return frame.grab().toImage();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/player-sections");
    QDir().mkpath(folder);

    ApplicationRig rig;
    if (!rig.store.createNewProject(rig.path(QStringLiteral("Preview.qvp"))))
        return 1;
    // A swelling tone with a few accents, so the bars have a shape.
    const QString file = rig.path(QStringLiteral("overture.wav"));
    fixtures::writeFloatWave(file, 48000, 2, 40 * 48000, [](std::int64_t frame, int) {
        const double t = double(frame) / 48000;
        const double envelope = 0.15 + 0.6 * std::pow(std::sin(t / 40 * M_PI), 2) + (std::fmod(t, 7.0) < 0.3 ? 0.25 : 0);
        return float(envelope * std::sin(2 * M_PI * 220 * t));
    });
    rig.store.importAudioFiles({file, rig.writeTone(QStringLiteral("bell.wav"))});
    const QUuid cueID = rig.store.project().cues.at(0).id;
    rig.store.updateCue(cueID, QStringLiteral("cue.name"), [](Cue& cue) {
        cue.name = QStringLiteral("序曲");
        cue.notes = QStringLiteral("幕が上がる前に客席の照明を落としてから再生する");
    });
    rig.store.setSelectedCueID(cueID);
    rig.player.togglePlayback(rig.store.selectedCue());
    rig.playbackScheduler.advance(12.6);

    for (const auto appearance : {ApplicationPalette::Appearance::light, ApplicationPalette::Appearance::dark}) {
        QApplication::setPalette(ApplicationPalette::palette(appearance));
        const QString name = appearance == ApplicationPalette::Appearance::light ? QStringLiteral("light")
                                                                                 : QStringLiteral("dark");
        for (const auto& [width, scale] : {std::pair{1000, 1.0}, std::pair{700, 1.0}, std::pair{560, 0.5}}) {
            WaveformModel model;
            const QImage image = renderSections(rig, model, width, scale);
            image.save(QDir(folder).filePath(QStringLiteral("sections-%1-%2-x%3.png").arg(name).arg(width).arg(scale)));
        }
    }
    // Another cue shown while the first plays: grey bar, stop icon, no waveform progress.
    QApplication::setPalette(ApplicationPalette::palette(ApplicationPalette::Appearance::light));
    rig.store.setSelectedCueID(rig.store.project().cues.at(1).id);
    WaveformModel model;
    renderSections(rig, model, 1000, 1.0).save(QDir(folder).filePath(QStringLiteral("sections-light-not-loaded.png")));

    // A waveform still being worked out: short bars and the spinner.
    WaveformView loading(rig.windowScheduler);
    loading.setLoading(true);
    loading.resize(600, 58);
    rig.windowScheduler.advance(0.25);
    loading.grab().save(QDir(folder).filePath(QStringLiteral("waveform-light-loading.png")));
    return 0;
}
