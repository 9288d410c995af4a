// Renders the project window's workspace with a small show to PNG files, for looking at it:
//   workspace_preview OUTDIR   (QUORVEL_APPEARANCE=dark for the dark palette)
// Writes workspace-<width>x<height>-<appearance>.png for 1180x720 and 1920x1080, and
// workspace-empty-<appearance>.png with an empty playlist.
#include "ApplicationPalette.h"
#include "ApplicationRig.h"
#include "WorkspaceContainer.h"

#include <QApplication>
#include <QStyleFactory>

// Fills an ApplicationRig with a show, brings its window into a state with much to look at, and
// grabs it at two sizes, then once more with an empty playlist. The store is prepared before the
// window is shown. The application's exec is never called, so events are processed by hand before
// each grab. A show that cannot be created or a picture that cannot be saved ends the program with
// 1.
int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Fusion draws from the palette, which native styles may partly ignore.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const auto appearance = quorvel::ui::ApplicationPalette::appearanceNamed(qEnvironmentVariable("QUORVEL_APPEARANCE"))
                                .value_or(quorvel::ui::ApplicationPalette::Appearance::light);
    QApplication::setPalette(quorvel::ui::ApplicationPalette::palette(appearance));
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");

    ApplicationRig rig;
    if (!rig.createShow(QStringLiteral("Preview.qvp"), 12))
        return 1;
    // Names and colours are read by the same index as the 12 cues made above, so all three counts
    // have to change together.
    const QStringList names{"Opening", "Walk-in music", "Applause", "Scene 1 ambience", "Thunder", "Doorbell",
                            "Phone ring (long take with a name that does not fit)", "Interval", "Scene 2", "Rain",
                            "Finale", "Curtain call"};
    const QStringList colours{"#E94B3C", "#4A90E2", "#F5A623", "#7ED321", "#9013FE", "#4A90E2",
                              "#50E3C2", "#B8E986", "#4A90E2", "#417505", "#D0021B", "#F8E71C"};
    for (int i = 0; i < names.size(); ++i)
        rig.store.updateCue(rig.store.project().cues.at(i).id, std::nullopt, [&](quorvel::Cue& cue) {
            cue.name = names.at(i);
            cue.colorHex = colours.at(i);
        });
    rig.store.renameActivePlaylist(QStringLiteral("本番"));
    // The next rename acts on the active playlist, so it relies on the new one having become
    // active.
    rig.store.createPlaylist();
    rig.store.renameActivePlaylist(QStringLiteral("リハーサル"));
    rig.store.createPlaylist();
    rig.store.selectPlaylist(rig.store.project().playlists.at(0).id);
    rig.store.setSelectedCueID(rig.store.project().cues.at(2).id);
    rig.playSelectedCue();
    // Playback began on another cue, so the playing row and the selected row differ in the
    // picture.
    rig.store.setSelectedCueID(rig.store.project().cues.at(4).id);

    rig.window.show();
    const QString scheme = appearance == quorvel::ui::ApplicationPalette::Appearance::dark ? "dark" : "light";
    for (const QSize size : {QSize(1180, 720), QSize(1920, 1080)}) {
        // A minimum size on the window could override the size asked for.
        rig.window.setMinimumSize(0, 0);
        rig.window.resize(size);
        // Handling a resize can post further layout events, so one round may not be enough.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QString file = QStringLiteral("%1/workspace-%2x%3-%4.png").arg(out).arg(size.width()).arg(size.height()).arg(scheme);
        if (!rig.window.grab().save(file))
            return 1;
        qInfo("%s", qPrintable(file));
    }
    // An empty playlist: the list's notice and the player area's.
    rig.store.selectPlaylist(rig.store.project().playlists.at(1).id);
    // The loop left the window at 1920x1080.
    rig.window.resize(1180, 720);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const QString file = QStringLiteral("%1/workspace-empty-%2.png").arg(out, scheme);
    if (!rig.window.grab().save(file))
        return 1;
    qInfo("%s", qPrintable(file));
    return 0;
}
