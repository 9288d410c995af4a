#pragma once

// The application's shared objects as the window tests use them: a real store in a temporary
// support folder, the real cue player rendering offline on virtual time, real shortcut
// preferences over a temporary settings file, the project window with its menus; the prompts
// answer from a script and the window delays run on a manual clock.

#include "ApplicationCommands.h"
#include "ApplicationServices.h"
#include "ApplicationWindows.h"
#include "AudioEngine.h"
#include "AudioFixtures.h"
#include "AudioPlaybackController.h"
#include "CueProjectStore.h"
#include "KeyboardShortcutPreferences.h"
#include "ManualScheduler.h"
#include "NoOutputDevices.h"
#include "OfflineBackend.h"
#include "ManualClock.h"
#include "PlaybackCommandCore.h"
#include "PlaybackCommandState.h"
#include "PlaybackSession.h"
#include "ProjectWindow.h"
#include "ScriptedUserPrompts.h"
#include "VirtualPlaybackScheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

struct ApplicationRig {
    QTemporaryDir folder;
    QSettings settings{folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    quorvel::audio::OfflineBackend backend;
    quorvel::audio::AudioEngine engine{backend};
    VirtualPlaybackScheduler playbackScheduler{engine, backend};
    NoOutputDevices devices;
    quorvel::CueProjectStore store{folder.filePath(QStringLiteral("support"))};
    quorvel::KeyboardShortcutPreferences shortcutPreferences{&settings};
    quorvel::AudioPlaybackController player{engine, playbackScheduler, devices};
    quorvel::PlaybackSession session{store, player};
    // The GO guard's clock.
    ManualClock clock;
    quorvel::PlaybackCommandCore commandCore{session, clock};
    quorvel::PlaybackCommandState commandState{player};
    ScriptedUserPrompts prompts;
    ManualScheduler windowScheduler;
    quorvel::ui::ApplicationServices services{store,        player,   session,         commandCore,
                                              commandState, shortcutPreferences, prompts, windowScheduler,
                                              settings};
    quorvel::ui::ApplicationWindows windows{services};
    quorvel::ui::ProjectWindow window{services};
    int terminations = 0;
    quorvel::ui::ApplicationCommands commands{services, windows, [this] { ++terminations; }};

    ApplicationRig()
    {
        windows.setProjectWindow(&window);
        commands.install(window.menuBar());
    }

    ~ApplicationRig() { player.reset(); }

    QString path(const QString& name) const { return folder.filePath(name); }

    // A 4 s stereo tone file at 48 kHz.
    QString writeTone(const QString& name)
    {
        const QString file = path(name);
        quorvel::fixtures::writeFloatWave(file, 48000, 2, 4 * 48000, [](std::int64_t, int) { return 0.25f; });
        return file;
    }

    // A saved package holding one cue per tone, made through the store and left open.
    bool createShow(const QString& name, int cueCount)
    {
        if (!store.createNewProject(path(name)))
            return false;
        QStringList files;
        for (int i = 0; i < cueCount; ++i)
            files.append(writeTone(QStringLiteral("tone%1.wav").arg(i + 1)));
        store.importAudioFiles(files);
        if (!store.project().cues.isEmpty())
            store.setSelectedCueID(store.project().cues.constFirst().id);
        return bool(store.save()) && !store.hasUnsavedChanges();
    }

    // An undoable edit that leaves the project unsaved.
    void renameFirstCue(const QString& name)
    {
        store.updateCue(store.project().cues.constFirst().id, QStringLiteral("cue.name"),
                        [&](quorvel::Cue& cue) { cue.name = name; });
    }

    void playSelectedCue()
    {
        player.togglePlayback(store.selectedCue());
        playbackScheduler.advance(0.2);
    }

    // Runs what the event loop has queued (alerts are presented from it).
    static void settle() { QCoreApplication::processEvents(); QCoreApplication::processEvents(); }
};
