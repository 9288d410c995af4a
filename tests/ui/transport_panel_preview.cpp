// Renders the transport panel on its own, at full and at half size, in the light and the dark
// palette, and with a command the GO guard ignored, to PNG files for looking at: transport_panel_preview [folder] (default /tmp).
#include "ApplicationPalette.h"
#include "ApplicationRig.h"
#include "KeyboardControlFeedbackFlash.h"
#include "TransportPanel.h"

#include <QApplication>
#include <QStyleFactory>

using namespace quorvel::ui;

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    for (const auto appearance : {ApplicationPalette::Appearance::light, ApplicationPalette::Appearance::dark}) {
        QApplication::setPalette(ApplicationPalette::palette(appearance));
        ApplicationRig rig;
        if (!rig.createShow(QStringLiteral("Show.qvp"), 2))
            return 1;
        rig.playSelectedCue();
        rig.session.repeatMode().set(quorvel::RepeatMode::all);
        TransportPanel panel(rig.services, rig.window.keyboardControlFeedback());
        panel.setFadeOutLocked(true);
        panel.setAutoFillBackground(true);
        rig.window.keyboardControlFeedback().flash(quorvel::KeyboardShortcutActionID::stop, true);
        const QString name = appearance == ApplicationPalette::Appearance::dark ? QStringLiteral("dark")
                                                                                : QStringLiteral("light");
        for (const double scale : {1.0, 0.5}) {
            panel.resize(int(760 * scale), int(panel.designHeight() * scale));
            panel.show();
            QCoreApplication::processEvents();
            const QString file = QStringLiteral("%1/transport-%2-%3.png").arg(folder, name, QString::number(scale));
            if (!panel.grab().save(file))
                return 1;
        }
        // A command the GO guard held back: its button flashes as ignored.
        rig.window.keyboardControlFeedback().flash(quorvel::KeyboardControlFeedback::nextCueAndPlay, true);
        panel.resize(760, int(panel.designHeight()));
        QCoreApplication::processEvents();
        if (!panel.grab().save(QStringLiteral("%1/transport-%2-ignored.png").arg(folder, name)))
            return 1;
    }
    return 0;
}
