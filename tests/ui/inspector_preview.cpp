// Renders the cue inspector (at its design height and at 700 high) and the settings window to
// PNG files, for looking at them: inspector_preview OUTPUT_FOLDER [light|dark].
#include "ApplicationPalette.h"
#include "ApplicationRig.h"
#include "CueInspectorView.h"
#include "SettingsWindow.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>

using namespace quorvel;
using namespace quorvel::ui;

// Builds a temporary two-cue show, dresses up its selected cue, and grabs widgets into PNG files:
// the inspector while the cue plays, at two sizes, then with nothing selected, then the settings
// window. Sound runs on virtual time, so the pictures catch the playhead at a chosen moment. A
// show that cannot be made or a picture that cannot be written ends the program through qFatal.
int main(int argc, char** argv)
{
    // Has to precede the QApplication, which picks its platform plugin while being constructed. A
    // value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const QString folder = arguments.value(1, QStringLiteral("/tmp/wt-inspector-shots"));
    const QString appearanceName = arguments.value(2, QStringLiteral("light"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // A name that matches no appearance falls back to light, yet the file names still carry the
    // name as typed.
    QApplication::setPalette(ApplicationPalette::palette(
        ApplicationPalette::appearanceNamed(appearanceName).value_or(ApplicationPalette::Appearance::light)));
    QDir().mkpath(folder);
    const auto save = [&](QWidget& widget, const QString& name) {
        const QString file = QDir(folder).filePath(name + QLatin1Char('-') + appearanceName + QStringLiteral(".png"));
        if (!widget.grab().save(file))
            qFatal("cannot write %s", qPrintable(file));
    };

    ApplicationRig rig;
    if (!rig.createShow(QStringLiteral("Preview.qvp"), 2))
        qFatal("cannot make the preview show");
    // createShow left the first cue selected, so this edit has a target.
    rig.store.updateSelectedCue(std::nullopt, [](Cue& cue) {
        cue.name = QStringLiteral("開演ベル");
        cue.notes = QStringLiteral("客席降りの後、照明 Q12 と同時");
        cue.colorHex = QStringLiteral("#FB8C00");
        cue.volume = 0.5;
    });
    {
        CueInspectorView inspector(rig.services);
        inspector.resize(320, 925);
        inspector.show();
        rig.playSelectedCue();
        rig.playbackScheduler.advance(0.4);
        QApplication::processEvents();
        save(inspector, QStringLiteral("inspector-925"));
        // Integer arithmetic keeps the proportions: 320 * 700 / 925 gives 242 wide.
        inspector.resize(320 * 700 / 925, 700);
        QApplication::processEvents();
        save(inspector, QStringLiteral("inspector-700"));
        rig.player.reset();
        rig.store.setSelectedCueID(std::nullopt);
        inspector.resize(320, 925);
        QApplication::processEvents();
        save(inspector, QStringLiteral("inspector-empty"));
    }
    SettingsWindow* settings = rig.windows.showSettings();
    QApplication::processEvents();
    save(*settings, QStringLiteral("settings"));
    return 0;
}
