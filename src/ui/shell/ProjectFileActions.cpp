/*
 * Runs the dialogs around creating, opening, closing and importing, and hands the actual work to
 * the session. Creating and opening follow one order: choose a location, agree to stop playback,
 * then call the session. Their false result covers both a cancelled step and a failure; the two
 * differ in that only a failure writes an error to the store.
 */
#include "ProjectFileActions.h"

#include "AudioPlaybackController.h"
#include "CueProjectStore.h"
#include "PlaybackSession.h"
#include "UserPrompts.h"

#include <QFileInfo>

namespace quorvel::ui::ProjectFileActions {

// These constants are visible to other sources because the header declares them extern; a const at
// namespace scope would otherwise be local to this one.
const ErrorText createError{QStringLiteral("新規プロジェクトを作成できません"),
                            QStringLiteral("保存先を確認して、もう一度お試しください。")};
const ErrorText openError{QStringLiteral("プロジェクトを開けません"),
                          QStringLiteral("ファイルが壊れているか、必要な音源がありません。")};
const ErrorText saveError{QStringLiteral("保存できません"),
                          QStringLiteral("保存先の空き容量とアクセス権を確認してください。")};
const ErrorText closeError{QStringLiteral("プロジェクトを閉じられません"),
                           QStringLiteral("保存状態を確認して、もう一度お試しください。")};
const ErrorText undoError{QStringLiteral("元に戻せません"), QStringLiteral("必要な音源ファイルがあるか確認してください。")};
const ErrorText redoError{QStringLiteral("やり直せません"), QStringLiteral("必要な音源ファイルがあるか確認してください。")};

void writeError(CueProjectStore& store, const ErrorText& error)
{
    store.setLastError(error.title, error.message);
}

// The answer is read as the button's position in the list, so 1 is "停止して続ける" and any other value
// counts as a refusal. Reordering the labels means changing the comparison as well.
bool confirmStopIfNeeded(AudioPlaybackController& player, UserPrompts& prompts)
{
    if (!player.isPlaying())
        return true;
    const int answer = prompts.runAlert({QStringLiteral("再生中です"),
                                         QStringLiteral("この操作を続けると、現在の再生が停止します。"),
                                         {QStringLiteral("キャンセル"), QStringLiteral("停止して続ける")},
                                         0});
    return answer == 1;
}

// Asks only when something is unsaved. The positions 0 and 2 select saving and discarding; every
// other answer becomes cancel, so an unexpected value never discards changes.
UnsavedChangesDecision confirmUnsavedChangesIfNeeded(CueProjectStore& store, UserPrompts& prompts)
{
    if (!store.hasUnsavedChanges())
        return UnsavedChangesDecision::saveAndClose;
    const int answer = prompts.runAlert(
        {QStringLiteral("変更を保存しますか？"), QStringLiteral("保存しない場合、変更内容は失われます。"),
         {QStringLiteral("保存して閉じる"), QStringLiteral("キャンセル"), QStringLiteral("保存せずに閉じる")},
         1});
    switch (answer) {
    case 0:
        return UnsavedChangesDecision::saveAndClose;
    case 2:
        return UnsavedChangesDecision::discard;
    default:
        return UnsavedChangesDecision::cancel;
    }
}

// The panel comes before the playback question, so an operator who cancels the panel is not asked
// about stopping.
bool createProject(PlaybackSession& session, UserPrompts& prompts)
{
    const std::optional<QString> location =
        prompts.runPackageSavePanel({QStringLiteral("新規プロジェクト"),
                                     QStringLiteral("プロジェクトと音源をまとめて保存する場所を選択します。"),
                                     QStringLiteral("新規プロジェクト.qvp")});
    if (!location)
        return false;
    if (!confirmStopIfNeeded(session.player(), prompts))
        return false;
    if (!session.createNewProject(*location)) {
        writeError(session.store(), createError);
        return false;
    }
    return true;
}

bool openProject(PlaybackSession& session, UserPrompts& prompts)
{
    const std::optional<QString> location = prompts.runPackageOpenPanel(QStringLiteral("プロジェクトを開く"));
    if (!location)
        return false;
    return openProjectAt(*location, session, prompts);
}

// The part of opening that follows the choice of a path, also usable when the path is already
// known. The playback question is therefore asked here and not in openProject, which would
// otherwise ask twice.
bool openProjectAt(const QString& packagePath, PlaybackSession& session, UserPrompts& prompts)
{
    if (!confirmStopIfNeeded(session.player(), prompts))
        return false;
    if (!session.openProject(packagePath)) {
        writeError(session.store(), openError);
        return false;
    }
    return true;
}

// Only asks for the location; nothing is saved here, and writing the copy is left to the caller.
std::optional<QString> runSaveAsPanel(CueProjectStore& store, UserPrompts& prompts)
{
    return prompts.runPackageSavePanel({QStringLiteral("プロジェクトを別名で保存"),
                                        QStringLiteral("すべてのプレイリストと使用中の音源をコピーします。"),
                                        store.suggestedProjectFileName()});
}

QStringList runImportPanel(UserPrompts& prompts)
{
    return prompts.runImportPanel(
        {QStringLiteral("オーディオをインポート"), QStringLiteral("プレイリストに追加する音源を選択します。")});
}

bool isProjectPackagePath(const QString& path)
{
    // Works on the text alone and does not check that the package exists.
    QString name = path;
    // A package is a folder: "Show.qvp/" names it as well.
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    // suffix() is the part after the last dot: "Show.old.QVP" matches, "Show.qvp.zip" does not.
    // The slashes had to go first, because QFileInfo sees an empty file name after a trailing one.
    // The size check above keeps "/" from becoming empty.
    return QFileInfo(name).suffix().compare(QStringLiteral("qvp"), Qt::CaseInsensitive) == 0;
}

} // namespace quorvel::ui::ProjectFileActions
