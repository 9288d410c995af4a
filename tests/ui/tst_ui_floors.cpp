// The include check of the window areas (src/ui/check_floors.cmake) run on a copy of src/ui: the
// sources as they are pass, and one include planted into the copy that goes up, sideways or
// around the include path fails the check, which names the file and the header.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Tries the check script both ways, on sources it should accept and on ones it should refuse. Each
// data row gets its own temporary folder: copyWindowSources fills it, appendLine plants the row's
// text, and runCheck starts CMake there and returns exit code and output for the test to judge.
// The copy has to be whole before that run, because the script comes from the folder under test.
// Nothing is planted in the real sources.
const QString sourceFolder = QStringLiteral(QUORVEL_UI_SOURCE_DIR);

// Copies the areas' sources and the two check files into `target`.
bool copyWindowSources(const QString& target)
{
    QDir source(sourceFolder);
    for (const QString& file : {QStringLiteral("floors.cmake"), QStringLiteral("check_floors.cmake")})
        if (!QFile::copy(source.filePath(file), QDir(target).filePath(file)))
            return false;
    // These patterns miss the two .cmake files, which is why they are copied by name above.
    QDirIterator files(sourceFolder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString copy = QDir(target).filePath(source.relativeFilePath(file));
        // QFile::copy neither makes folders nor overwrites, so the area's folder comes first and
        // `target` has to start empty.
        if (!QDir().mkpath(QFileInfo(copy).path()) || !QFile::copy(file, copy))
            return false;
    }
    return true;
}

bool appendLine(const QString& file, const QString& line)
{
    QFile text(file);
    // Append creates a missing file, which the rows planting a new header need, but not a missing
    // folder.
    if (!text.open(QIODevice::Append | QIODevice::Text))
        return false;
    // An error gives -1. `text` closes on return, so the line is on disk before CMake starts.
    return text.write(line.toUtf8() + '\n') > 0;
}

struct CheckRun {
    // Stays -1, with empty output, when CMake does not start or crashes. A test that wants a
    // failing exit code accepts that -1, and only the missing `named` text stops it.
    int exitCode = -1;
    QString output;
};

CheckRun runCheck(const QString& folder)
{
    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    // CMake wants -D before -P. The arguments go as a list, without a shell, so a folder with
    // spaces stays whole.
    cmake.start(QStringLiteral(QUORVEL_CMAKE_COMMAND),
                {QStringLiteral("-DUI_DIR=") + folder, QStringLiteral("-P"), QDir(folder).filePath("check_floors.cmake")});
    if (!cmake.waitForFinished(-1) || cmake.exitStatus() != QProcess::NormalExit)
        return {};
    // CMake wraps long messages: join the lines so a named path is found whole.
    return {cmake.exitCode(), QString::fromUtf8(cmake.readAll()).simplified()};
}

} // namespace

class UiFloorsTest : public QObject {
    Q_OBJECT

private slots:
    void theSourcesIncludeOnlyDownwards()
    {
        const CheckRun run = runCheck(sourceFolder);
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        // A script that looked at nothing could also exit with 0, so its success message is
        // required too.
        QVERIFY2(run.output.contains(QStringLiteral("all downwards")), qPrintable(run.output));
    }

    void plantedInclude_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("named");
        QTest::newRow("controls include the shell")
            << "controls/Appearance.cpp" << "#include \"ProjectWindow.h\"" << "controls/Appearance.cpp";
        QTest::newRow("base includes a control")
            << "base/TextEditing.cpp" << "#include \"SystemFont.h\"" << "base/TextEditing.cpp";
        QTest::newRow("player includes the workspace")
            << "player/PlayerAreaView.cpp" << "#include \"ContentView.h\"" << "player/PlayerAreaView.cpp";
        QTest::newRow("trim includes the player on its own floor")
            << "trim/TrimRulerView.cpp" << "#include \"WaveformView.h\"" << "trim/TrimRulerView.cpp";
        QTest::newRow("inspector reaches the shell by a path")
            << "inspector/CueInspectorView.cpp" << "#include \"../shell/ApplicationWindows.h\""
            << "../shell/ApplicationWindows.h";
        QTest::newRow("workspace includes the shell in angle brackets")
            << "workspace/ContentView.h" << "#include <ProjectFileActions.h>" << "workspace/ContentView.h";
        // This row and the next plant no include: the folder or the header's name is at fault, so
        // `named` is not the planted file.
        QTest::newRow("a folder on no floor") << "stage/StageView.h" << "#pragma once" << "src/ui/stage/";
        QTest::newRow("one header name in two areas")
            << "player/UserPrompts.h" << "#pragma once" << "UserPrompts.h is in both base/ and player/";
    }
    void plantedInclude()
    {
        QFETCH(QString, file);
        QFETCH(QString, line);
        QFETCH(QString, named);
        QTemporaryDir copy;
        QVERIFY(copy.isValid());
        QVERIFY(copyWindowSources(copy.path()));
        // Without this run, a copy that failed already would pass for a caught include.
        const CheckRun clean = runCheck(copy.path());
        QVERIFY2(clean.exitCode == 0, qPrintable(clean.output));

        QVERIFY(QDir().mkpath(QFileInfo(copy.filePath(file)).path()));
        QVERIFY(appendLine(copy.filePath(file), line));
        const CheckRun planted = runCheck(copy.path());
        QVERIFY2(planted.exitCode != 0, qPrintable(planted.output));
        QVERIFY2(planted.output.contains(named), qPrintable(planted.output));

    }

    void downwardIncludesPass_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("line");
        QTest::newRow("shell includes the workspace") << "shell/AboutPanel.cpp" << "#include \"ContentView.h\"";
        QTest::newRow("workspace includes the inspector") << "workspace/ElidedLabel.cpp" << "#include \"PeakMeterView.h\"";
        // `../controls/` passes where `../shell/` failed: the direction counts, not the form of
        // the path.
        QTest::newRow("player includes a control and the base")
            << "player/FadePanel.cpp" << "#include \"../controls/SystemFont.h\"\n#include \"UserPrompts.h\"";
        QTest::newRow("Qt and the modules below the windows") << "controls/Appearance.cpp"
                                                              << "#include <QtWidgets/QWidget>\n#include \"CueProjectStore.h\"";
    }
    void downwardIncludesPass()
    {
        QFETCH(QString, file);
        QFETCH(QString, line);
        QTemporaryDir copy;
        QVERIFY(copy.isValid());
        QVERIFY(copyWindowSources(copy.path()));
        QVERIFY(appendLine(copy.filePath(file), line));
        const CheckRun run = runCheck(copy.path());
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    }
};

// No widgets are made, so a core application without a display will do.
QTEST_GUILESS_MAIN(UiFloorsTest)
#include "tst_ui_floors.moc"
