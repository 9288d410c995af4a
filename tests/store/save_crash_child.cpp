// Child process of the save reliability test: opens a package and saves a growing project
// generation after generation until it is killed. Arguments: package, the generation the package
// holds now, a support folder for the store. Prints "opened" once the package is open and
// "saving N" before and "saved N" after each save of generation N.

#include "CueProjectStore.h"
#include "FileSystem.h"
#include "SaveCrashScript.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

using namespace quorvel;

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}

void report(const char* line)
{
    std::fputs(line, stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 4)
        return fail(QStringLiteral("usage: save_crash_child PACKAGE GENERATION SUPPORT_FOLDER"));
    const QString package = arguments.at(1);
    bool numeric = false;
    int generation = arguments.at(2).toInt(&numeric);
    if (!numeric)
        return fail(QStringLiteral("generation is not a number"));

    CueProjectStore store(arguments.at(3));
    if (auto opened = store.openProject(package); !opened)
        return fail(QStringLiteral("open failed: ") + describe(opened.error()));
    report("opened\n");

    for (;;) {
        ++generation;
        CueProject next = store.project();
        const std::optional<QString> addedFile = SaveCrashScript::advance(next, generation);
        if (addedFile) {
            // Any regular file serves as audio here; it must exist before a saved document names it.
            QFile audio(FileSystem::joined(store.audioDirectory(), *addedFile));
            if (!audio.open(QIODevice::WriteOnly) || audio.write(QByteArray(256, 'a')) != 256 || !audio.flush())
                return fail(QStringLiteral("cannot write audio file: ") + audio.errorString());
        }
        store.correctProject([&](CueProject& replaced) { replaced = next; });
        store.setSelectedCueID(next.selectedCueID);
        store.scheduleSave();
        char line[32];
        std::snprintf(line, sizeof line, "saving %d\n", generation);
        report(line);
        if (auto saved = store.save(); !saved)
            return fail(QStringLiteral("save failed: ") + describe(saved.error()));
        std::snprintf(line, sizeof line, "saved %d\n", generation);
        report(line);
    }
}
