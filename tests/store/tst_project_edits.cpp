#include "ProjectEdits.h"
#include "StoreFixtures.h"
#include "Uuid.h"

#include <QtTest>

#include <functional>

using namespace quorvel;
using namespace quorvel::fixtures;

namespace {

// An edit of the project; what it returns is the list the test looks at afterwards.
using Edit = std::function<QList<Cue>(CueProject&)>;

QString labels(const QList<Cue>& cues)
{
    QString text;
    for (const Cue& cue : cues)
        text += cue.name.left(1);
    return text;
}

const Cue* named(const CueProject& project, const QString& label)
{
    for (const Cue& cue : project.cues)
        if (cue.name.startsWith(label))
            return &cue;
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Edit)

class ProjectEditsTest : public QObject {
    Q_OBJECT

private slots:
    // The edits are used on a project whose working copy the active playlist has not taken yet
    // (the operator's last change). An edit that leaves that playlist, or removes from it, must
    // not lose that change: the playlist it leaves holds the working copy.
    void editsKeepTheWorkingCopy_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("expected");

        QTest::newRow("add a playlist") << Edit([](CueProject& project) {
            ProjectEdits::addPlaylist(project);
            return project.playlists.at(0).cues;
        }) << "BAN";
        QTest::newRow("select another playlist") << Edit([](CueProject& project) {
            if (!ProjectEdits::selectPlaylist(project, project.playlists.at(1).id))
                return QList<Cue>{};
            return project.playlists.at(0).cues;
        }) << "BAN";
        QTest::newRow("remove the active playlist: its cues") << Edit([](CueProject& project) {
            return ProjectEdits::removeActivePlaylist(project).value_or(QList<Cue>{});
        }) << "BAN";
        QTest::newRow("remove a cue: the active playlist") << Edit([](CueProject& project) {
            if (!ProjectEdits::removeCue(project, named(project, QStringLiteral("A"))->id))
                return QList<Cue>{};
            return project.playlists.at(0).cues;
        }) << "BN";
    }

    void editsKeepTheWorkingCopy()
    {
        QFETCH(Edit, edit);
        QFETCH(QString, expected);
        // Playlist 1 holds "AB", playlist 2 "C"; the working copy of playlist 1 is "BAN".
        CueProject project = projectWithFiles(QStringLiteral("Show"), {QStringLiteral("A.wav"), QStringLiteral("B.wav")});
        QCOMPARE(project.playlists.size(), 1);
        project.playlists.append(CuePlaylist{makeRandomUuid(), QStringLiteral("P2"), {cue(QStringLiteral("C.wav"))}});
        project.cues = {project.cues.at(1), project.cues.at(0), cue(QStringLiteral("N.wav"))};
        QCOMPARE(labels(project.playlists.at(0).cues), "AB");

        QCOMPARE(labels(edit(project)), expected);
    }
};

QTEST_GUILESS_MAIN(ProjectEditsTest)
#include "tst_project_edits.moc"
