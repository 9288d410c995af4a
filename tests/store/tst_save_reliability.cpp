// Saving must never leave a package that does not open: not when the process dies in the middle
// of a save, not when the disk is full, and not after a power cut once a save has been reported.

#include "CueProjectStore.h"
#include "FileSystem.h"
#include "ProjectPackageLayout.h"
#include "ProjectPackageReader.h"
#include "ProjectPackageWriter.h"
#include "SaveCrashScript.h"
#include "StoreFixtures.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::fixtures;

namespace {

// A small tmpfs mounted for one test and always unmounted when it ends.
class TmpfsMount {
public:
    explicit TmpfsMount(QString path) : m_path(std::move(path)) {}
    ~TmpfsMount()
    {
        if (!m_mounted)
            return;
        if (run(QStringLiteral("umount"), {m_path}) != 0)
            run(QStringLiteral("umount"), {QStringLiteral("-l"), m_path});
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    // Returns the reason when mounting is refused.
    std::optional<QString> mount(const QString& size)
    {
        QString output;
        if (run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=") + size, QStringLiteral("tmpfs"), m_path},
                &output)
            != 0)
            return output.trimmed();
        m_mounted = true;
        return std::nullopt;
    }

private:
    static int run(const QString& program, const QStringList& arguments, QString* output = nullptr)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForStarted() || !process.waitForFinished(30000)) {
            if (output)
                *output = program + QStringLiteral(": ") + process.errorString();
            return -1;
        }
        if (output)
            *output = QString::fromLocal8Bit(process.readAll());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QString m_path;
    bool m_mounted = false;
};

// Leftovers of an atomic write of "Project.json" that did not finish.
QStringList temporaryProjectFiles(const QString& package)
{
    return QDir(package).entryList({ProjectPackageLayout::projectFileName + QStringLiteral(".*")},
                                   QDir::Files | QDir::Hidden | QDir::System);
}

// The complete lines the child wrote; the piece after the last newline may be cut short by the kill.
QList<QByteArray> completeLines(const QByteArray& output)
{
    QList<QByteArray> lines = output.split('\n');
    lines.removeLast();
    return lines;
}

// The generation that the last "saved N" line reports, or `fallback` when there is none.
int lastReportedGeneration(const QList<QByteArray>& lines, int fallback)
{
    int generation = fallback;
    for (const QByteArray& line : lines) {
        if (line.startsWith("saved ")) {
            bool numeric = false;
            const int value = line.mid(6).toInt(&numeric);
            if (numeric)
                generation = value;
        }
    }
    return generation;
}

QString cueSummary(const CueProject& project)
{
    return QStringLiteral("%1 cues, fadeIn %2, audioListWidth %3")
        .arg(project.cues.size())
        .arg(project.fadeInDuration)
        .arg(project.workspaceState.audioListWidth);
}

} // namespace

class SaveReliabilityTest : public QObject {
    Q_OBJECT

private slots:
    void killedWhileSavingLeavesOldOrNewVersion();
    void saveOnFullDiskFailsAndKeepsPreviousFile_data();
    void saveOnFullDiskFailsAndKeepsPreviousFile();
    void syncingToDisk_data();
    void syncingToDisk();
    void failingFolderSync_data();
    void failingFolderSync();
};

// A child process saves generation after generation; it is killed at random moments. After
// every kill the package must open and hold the generation that the child last reported as
// saved or the one after it (a save that was under way), complete and exactly as written.
void SaveReliabilityTest::killedWhileSavingLeavesOldOrNewVersion()
{
    constexpr int killCount = 40;
    quint32 seed = 20261207;
    if (const QByteArray given = qgetenv("QUORVEL_SAVE_CRASH_SEED"); !given.isEmpty())
        seed = given.toUInt();
    qInfo("random seed %u (QUORVEL_SAVE_CRASH_SEED chooses another)", seed);
    QRandomGenerator random(seed);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString support = folder.filePath(QStringLiteral("support"));
    const QString package = folder.filePath(QStringLiteral("Crash.qvp"));
    {
        CueProjectStore store(support);
        auto created = store.createNewProject(package);
        QVERIFY2(created, qPrintable(created ? QString() : describe(created.error())));
    }
    auto base = ProjectPackageReader::read(package);
    QVERIFY2(base, qPrintable(base ? QString() : describe(base.error())));

    // The document of `generation`, advanced step by step as the child advances.
    int generation = 0;
    CueProject expected = base->project;
    int killsDuringSave = 0;
    int newerVersionKills = 0;

    for (int round = 0; round < killCount; ++round) {
        QProcess child;
        child.start(QStringLiteral(SAVE_CRASH_CHILD), {package, QString::number(generation), support});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        QByteArray output;
        while (!output.contains("opened\n")) {
            if (!child.waitForReadyRead(30000)) {
                child.kill();
                child.waitForFinished();
                QFAIL(qPrintable(QStringLiteral("round %1: the child did not open the package: %2")
                                     .arg(round)
                                     .arg(QString::fromLocal8Bit(child.readAllStandardError()))));
            }
            output += child.readAllStandardOutput();
        }
        const int delay = random.bounded(5, 61);
        QThread::msleep(delay);
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(30000));
        output += child.readAllStandardOutput();
        // A child that ended by itself met an error of its own before the kill.
        QVERIFY2(child.exitStatus() == QProcess::CrashExit,
                 qPrintable(QStringLiteral("round %1: the child ended by itself: %2")
                                .arg(round)
                                .arg(QString::fromLocal8Bit(child.readAllStandardError()))));

        const QList<QByteArray> lines = completeLines(output);
        const int reported = lastReportedGeneration(lines, generation);
        if (!lines.isEmpty() && lines.last().startsWith("saving "))
            ++killsDuringSave;
        QVERIFY(reported >= generation);
        while (generation < reported)
            SaveCrashScript::advance(expected, ++generation);
        CueProject following = expected;
        SaveCrashScript::advance(following, generation + 1);

        auto read = ProjectPackageReader::read(package);
        QVERIFY2(read, qPrintable(QStringLiteral("round %1 (killed after %2 ms, generation %3 reported): %4")
                                      .arg(round)
                                      .arg(delay)
                                      .arg(reported)
                                      .arg(read ? QString() : describe(read.error()))));
        CueProjectStore reader(support);
        auto opened = reader.openProject(package);
        QVERIFY2(opened, qPrintable(opened ? QString() : describe(opened.error())));
        QCOMPARE(reader.project(), read->project);

        if (read->project == following) {
            expected = following;
            ++generation;
            ++newerVersionKills;
        } else if (read->project != expected) {
            QFAIL(qPrintable(QStringLiteral("round %1 (killed after %2 ms): the package holds neither generation %3 "
                                            "(%4) nor %5 (%6) but %7")
                                 .arg(round)
                                 .arg(delay)
                                 .arg(reported)
                                 .arg(cueSummary(expected))
                                 .arg(reported + 1)
                                 .arg(cueSummary(following))
                                 .arg(cueSummary(read->project))));
        }
    }

    qInfo("%d kills: reached generation %d (%lld cues); %d kills came during a save, %d of them found its new "
          "version already in place",
          killCount, generation, qlonglong(expected.cues.size()), killsDuringSave, newerVersionKills);
    // Without saves between the kills the test would have proven nothing.
    QVERIFY(generation > 0);
}

void SaveReliabilityTest::saveOnFullDiskFailsAndKeepsPreviousFile_data()
{
    QTest::addColumn<qint64>("roomLeft");
    QTest::newRow("no block free") << qint64(0);
    // The new file starts to fit, then the disk runs out in the middle of writing it.
    QTest::newRow("less room than the new file") << qint64(8192);
}

// With too little room on the disk, saving fails with the system's reason, the previous
// "Project.json" stays byte for byte, the project stays unsaved and the failed write leaves
// nothing behind; once there is room again the same save succeeds.
void SaveReliabilityTest::saveOnFullDiskFailsAndKeepsPreviousFile()
{
    QFETCH(qint64, roomLeft);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString disk = folder.filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(disk));
    TmpfsMount mount(disk);
    if (const std::optional<QString> refused = mount.mount(QStringLiteral("64k")))
        QSKIP(qPrintable(QStringLiteral("cannot mount a small tmpfs to fill up (needs root): ") + *refused));

    CueProjectStore store(folder.filePath(QStringLiteral("support")));
    const QString package = disk + QStringLiteral("/Full.qvp");
    auto created = store.createNewProject(package);
    QVERIFY2(created, qPrintable(created ? QString() : describe(created.error())));
    {
        QFile audio(FileSystem::joined(store.audioDirectory(), QStringLiteral("a.wav")));
        QVERIFY(audio.open(QIODevice::WriteOnly));
        QCOMPARE(audio.write(QByteArray(1024, 'a')), qint64(1024));
    }
    CueProject project = store.project();
    project.cues.append(Cue(QUuid::createUuid(), QStringLiteral("最初"), QStringLiteral("a.wav"), 5, QString(),
                            Cue::defaultColorHex, 1.0, false, Cue::defaultOutputChannels, 0));
    store.correctProject([&](CueProject& replaced) { replaced = project; });
    store.scheduleSave();
    QVERIFY(store.save());
    const QString projectFile = ProjectPackageLayout::projectFile(package);
    const auto before = FileSystem::readFile(projectFile);
    QVERIFY(before);

    // Fill every block, then give back `roomLeft` bytes.
    const QString fillerPath = disk + QStringLiteral("/filler");
    {
        const QByteArray filler = QFile::encodeName(fillerPath);
        const int descriptor = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(descriptor >= 0);
        const QByteArray block(4096, 'f');
        qint64 size = 0;
        int error = 0;
        for (;;) {
            const ssize_t written = ::write(descriptor, block.constData(), size_t(block.size()));
            if (written < 0) {
                error = errno;
                break;
            }
            size += written;
        }
        QCOMPARE(error, ENOSPC);
        QVERIFY(size > roomLeft);
        QCOMPARE(::ftruncate(descriptor, off_t(size - roomLeft)), 0);
        ::close(descriptor);
    }

    // About 28 kB: more than the room left, less than the disk holds once the filler is gone.
    for (int i = 0; i < 40; ++i)
        project.cues.append(Cue(QUuid::createUuid(), QStringLiteral("キュー %1").arg(i), QStringLiteral("a.wav"), 5,
                                QStringLiteral("メモ"), Cue::defaultColorHex, 1.0, false, Cue::defaultOutputChannels, 0));
    store.correctProject([&](CueProject& replaced) { replaced = project; });
    store.scheduleSave();
    QVERIFY(store.hasUnsavedChanges());

    auto failed = store.save();
    QVERIFY2(!failed, "saving onto a full disk reported success");
    const QString reason = describe(failed.error());
    QVERIFY2(reason.contains(qt_error_string(ENOSPC)), qPrintable(reason));
    QVERIFY(store.hasUnsavedChanges());
    const auto after = FileSystem::readFile(projectFile);
    QVERIFY(after);
    QCOMPARE(after.value(), before.value());
    QCOMPARE(temporaryProjectFiles(package), QStringList());

    QVERIFY(QFile::remove(fillerPath));
    auto saved = store.save();
    QVERIFY2(saved, qPrintable(saved ? QString() : describe(saved.error())));
    QVERIFY(!store.hasUnsavedChanges());
    auto reread = ProjectPackageReader::read(package);
    QVERIFY2(reread, qPrintable(reread ? QString() : describe(reread.error())));
    QCOMPARE(reread->project, store.project());
}

void SaveReliabilityTest::syncingToDisk_data()
{
    QTest::addColumn<QString>("kind");   // what is synced: "folder" or "file"
    QTest::addColumn<QString>("target"); // what is at the path: "folder", "file" or "nothing"
    QTest::addColumn<int>("error");      // the system's error, 0 for success

    QTest::newRow("folder") << "folder" << "folder" << 0;
    QTest::newRow("missing folder") << "folder" << "nothing" << ENOENT;
    QTest::newRow("file as a folder") << "folder" << "file" << ENOTDIR;
    QTest::newRow("file") << "file" << "file" << 0;
    QTest::newRow("missing file") << "file" << "nothing" << ENOENT;
}

void SaveReliabilityTest::syncingToDisk()
{
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QFETCH(int, error);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("item"));
    if (target == "folder")
        QVERIFY(QDir().mkpath(path + "/inside"));
    else if (target == "file")
        QVERIFY(writeBytes(path, "content"));

    const Expected<void, FileError> result =
        kind == "folder" ? FileSystem::syncDirectory(path) : FileSystem::syncFile(path);

    if (error == 0) {
        QVERIFY2(result, qPrintable(result ? QString() : result.error().description()));
    } else {
        QVERIFY(!result);
        QCOMPARE(result.error(), (FileError{path, qt_error_string(error)}));
    }
}

void SaveReliabilityTest::failingFolderSync_data()
{
    // Every operation runs in a child process in which syncing one folder to the disk fails; the
    // folder is given relative to the one that holds the packages.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("edit");     // an unsaved change is made first
    QTest::addColumn<bool>("occupied"); // "Encore.qvp" exists already
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("syncError");
    QTest::addColumn<bool>("unsaved");      // the store's unsaved state afterwards
    QTest::addColumn<bool>("documentKept"); // "Show.qvp/Project.json" is not written at all
    QTest::addColumn<QString>("error");     // in the outcome the operation reports, or "ok"

    const QString ioError = qt_error_string(EIO);
    const QString renameFailed = ProjectPackageError::projectRenameFailed().description();
    QTest::newRow("save, Audio") << "save" << true << false << "Show.qvp/Audio" << EIO << true << true << ioError;
    // "Project.json" has been replaced when its folder fails: the new content may be lost, so the
    // save is not done and the edits stay unsaved.
    QTest::newRow("save, package") << "save" << true << false << "Show.qvp" << EIO << true << false << ioError;
    QTest::newRow("save as") << "saveAs" << true << false << "" << EIO << true << true << ioError;
    QTest::newRow("save as over a package") << "saveAs" << true << true << "" << EIO << true << true << ioError;
    // Creating first saves the open project, which has nothing unsaved.
    QTest::newRow("create") << "create" << false << false << "" << EIO << false << false << ioError;
    QTest::newRow("create over a package") << "create" << false << true << "" << EIO << false << false << ioError;
    // The renamed package goes back and the old name is saved again.
    QTest::newRow("rename") << "rename" << true << false << "" << EIO << false << false << renameFailed;
    QTest::newRow("rename, letter case only")
        << "renameCase" << true << false << "" << EIO << false << false << renameFailed;
    QTest::newRow("rename, saving the new name")
        << "rename" << true << false << "Show.qvp" << EIO << true << false << renameFailed;
    // A file system that cannot sync folders at all does not stop saving.
    QTest::newRow("save, folders not synced")
        << "save" << true << false << "Show.qvp" << EINVAL << false << false << "ok";
    QTest::newRow("install over a package") << "install" << false << false << "" << EIO << false << true << ioError;
}

void SaveReliabilityTest::failingFolderSync()
{
    QFETCH(QString, operation);
    QFETCH(bool, edit);
    QFETCH(bool, occupied);
    QFETCH(QString, failing);
    QFETCH(int, syncError);
    QFETCH(bool, unsaved);
    QFETCH(bool, documentKept);
    QFETCH(QString, error);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString projects = folder.filePath(QStringLiteral("projects"));
    const QString show = projects + "/Show.qvp";
    QVERIFY(writePackage(show, projectWithFiles("Show", {"a.wav", "b.wav"})));
    if (occupied)
        QVERIFY(writePackage(projects + "/Encore.qvp", projectWithFiles("Old", {"old.wav"})));
    if (operation == "install")
        QVERIFY(writePackage(projects + "/Prepared", projectWithFiles("Show", {"new.wav"})));
    const QStringList projectsBefore = entries(projects);
    const CueProject showBefore = readProjectFile(show).value();
    const QStringList showAudio = entries(show + "/Audio");
    const QByteArray encoreFile = readBytes(projects + "/Encore.qvp/Project.json");

    QProcess child;
    child.start(QStringLiteral(SYNC_FAILURE_CHILD),
                {folder.filePath(QStringLiteral("support")), projects, operation,
                 edit ? QStringLiteral("edit") : QStringLiteral("noedit"), projects + "/" + failing,
                 QString::number(syncError)});
    QVERIFY(child.waitForFinished(60000));
    const QString problems = QString::fromLocal8Bit(child.readAllStandardError());
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 77)
        QSKIP(qPrintable(problems.trimmed()));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(problems));
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split('\n');
    QCOMPARE(lines.size(), 4);

    // The failure is reported and the store stays in the package it had.
    QVERIFY2(error == "ok" ? lines[0] == error : lines[0].contains(error), qPrintable(lines[0]));
    QCOMPARE(lines[1], "package " + show);
    QCOMPARE(lines[2], unsaved ? "unsaved 1" : "unsaved 0");
    // Every package is where it was, under its name, and nothing is left beside them.
    QCOMPARE(entries(projects), projectsBefore);
    QCOMPARE(readProjectFile(show).value().name, "Show");
    QCOMPARE(entries(show + "/Audio"), showAudio);
    if (documentKept)
        QVERIFY(readProjectFile(show).value() == showBefore);
    if (error == "ok")
        QCOMPARE(readProjectFile(show).value().fadeInDuration, 7.0);
    QCOMPARE(readBytes(projects + "/Encore.qvp/Project.json"), encoreFile);
    if (operation == "install")
        QCOMPARE(entries(projects + "/Prepared/Audio"), QStringList{"new.wav"});
}

QTEST_GUILESS_MAIN(SaveReliabilityTest)
#include "tst_save_reliability.moc"
