// Opens a package, deletes the cue that uses a given file (which sets the file aside in the
// undo storage) and dies by SIGKILL before anything is saved, as a crash or power cut would.
//   undo_crash_child SUPPORT_FOLDER PACKAGE FILE_NAME

#include "CueProjectStore.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    quorvel::CueProjectStore store(QString::fromLocal8Bit(argv[1]));
    if (!store.openProject(QString::fromLocal8Bit(argv[2])))
        return 3;
    const QString fileName = QString::fromLocal8Bit(argv[3]);
    for (const quorvel::Cue& cue : store.project().cues) {
        if (cue.fileName == fileName) {
            store.setSelectedCueID(cue.id);
            store.deleteSelectedCue();
            std::fflush(nullptr);
            ::kill(::getpid(), SIGKILL);
        }
    }
    return 4;
}
