#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// What the demo show holds: its playlists and cues, and how each cue's sound is synthesized.
// Every sound is made on this machine by FFmpeg's generators (and espeak-ng for speech), so the
// show needs nothing downloaded.
struct DemoShowRecipe {
    struct Sound {
        QString fileName;  // the file's name in the show's audio folder
        // An FFmpeg filter graph whose output pad is [out]; it reads the speech as input 0 when
        // there is some.
        QString filterGraph;
        std::optional<QString> speech;  // text spoken by espeak-ng before the graph runs
    };

    struct CueRecipe {
        Sound sound;
        QString name;
        QString notes;
        QString colorHex;
        double gainDecibels = 0;
        std::optional<double> trimStart{};
        std::optional<double> trimEnd{};
    };

    struct Playlist {
        QString name;
        QList<CueRecipe> cues;
    };

    QString projectName;  // also the package's file name, with ".qvp"
    QString speechVoice;  // an espeak-ng voice
    QList<Playlist> playlists;

    // The show that `quorvel-player demo` writes.
    static DemoShowRecipe standard();
};

} // namespace quorvel
