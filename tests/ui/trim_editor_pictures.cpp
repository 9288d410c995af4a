// Renders the trim editor with a real file, at zoom 1 and 8, in the light and the dark palette,
// to PNG files in the folder given as the first argument (for looking at the window; not a test).
#include "ApplicationPalette.h"
#include "ApplicationRig.h"
#include "AudioTrimEditorView.h"
#include "TrimEditorWindow.h"
#include "TrimPreviewController.h"
#include "TrimWaveformView.h"
#include "WaveformModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>

#include <cmath>

using namespace quorvel;
using namespace quorvel::ui;

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/wt-trimeditor-shots");
    QDir().mkpath(folder);

    ApplicationRig rig;
    if (!rig.store.createNewProject(rig.path("Show")))
        return 1;
    // Three minutes of phrases: swells and pauses, so the bars show a shape.
    const QString file = rig.path("Overture.wav");
    constexpr int rate = 48000;
    fixtures::writeFloatWave(file, rate, 2, std::int64_t(180) * rate, [](std::int64_t frame, int) {
        const double t = double(frame) / rate;
        const double phrase = std::pow(std::sin(M_PI * std::fmod(t, 12.0) / 12.0), 2);
        const double beat = 0.6 + 0.4 * std::pow(std::cos(M_PI * t * 2), 8);
        return float(0.8 * phrase * beat * std::sin(2 * M_PI * 220 * t));
    });
    rig.store.importAudioFiles({file});
    const QUuid cueID = rig.store.project().cues.constFirst().id;
    rig.store.updateCue(cueID, QStringLiteral("setup"), [](Cue& cue) {
        cue.trimStart = 14.5;
        cue.trimEnd = 150.25;
    });

    for (const auto appearance : {ApplicationPalette::Appearance::light, ApplicationPalette::Appearance::dark}) {
        QApplication::setPalette(ApplicationPalette::palette(appearance));
        for (const double zoom : {1.0, 8.0}) {
            TrimEditorWindow* window = rig.windows.showTrimEditor(cueID);
            AudioTrimEditorView& editor = *window->editor();
            QElapsedTimer waited;
            waited.start();
            while (editor.waveform().samples().isEmpty() && waited.elapsed() < 20000)
                QApplication::processEvents(QEventLoop::AllEvents, 50);
            editor.setZoom(zoom);
            if (zoom > 1) {
                editor.handlePreviewSpaceKey();
                // The preview sounds once its file is open, on a worker thread.
                waited.restart();
                while (editor.preview().isStarting() && waited.elapsed() < 20000)
                    QApplication::processEvents(QEventLoop::AllEvents, 50);
            }
            rig.playbackScheduler.advance(zoom > 1 ? 1.0 : 0.0);
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            const QString name = QStringLiteral("%1/trim-%2-zoom%3.png")
                                     .arg(folder,
                                          appearance == ApplicationPalette::Appearance::dark ? QStringLiteral("dark")
                                                                                             : QStringLiteral("light"))
                                     .arg(int(zoom));
            window->grab().save(name);
            QTextStream(stdout) << name << '\n';
            window->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    return 0;
}
