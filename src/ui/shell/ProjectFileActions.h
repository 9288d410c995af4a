#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {
class AudioPlaybackController;
class CueProjectStore;
class PlaybackSession;
} // namespace quorvel

namespace quorvel::ui {

class UserPrompts;

// The answer of the unsaved-changes prompt.
enum class UnsavedChangesDecision { saveAndClose, discard, cancel };

// The interactive pieces every project file flow shares: creating and opening with their panels,
// the stop-playback guard, the unsaved-changes prompt, and the panels and error texts of the menu
// flows. Stateless; main thread only. A failure writes the store's error pair; a cancelled panel
// or a declined prompt ends a flow silently.
namespace ProjectFileActions {

struct ErrorText {
    QString title;
    QString message;
};

extern const ErrorText createError;
extern const ErrorText openError;
extern const ErrorText saveError;
extern const ErrorText closeError;
extern const ErrorText undoError;
extern const ErrorText redoError;

void writeError(CueProjectStore& store, const ErrorText& error);

// The session resets the player before the store creates or opens the project.
bool createProject(PlaybackSession& session, UserPrompts& prompts);
bool openProject(PlaybackSession& session, UserPrompts& prompts);
bool openProjectAt(const QString& packagePath, PlaybackSession& session, UserPrompts& prompts);
// True when nothing plays or the operator agreed to stop; never stops playback itself.
bool confirmStopIfNeeded(AudioPlaybackController& player, UserPrompts& prompts);
// saveAndClose without asking when nothing is unsaved.
UnsavedChangesDecision confirmUnsavedChangesIfNeeded(CueProjectStore& store, UserPrompts& prompts);

// The save-as panel with the store's suggested name; none when cancelled.
std::optional<QString> runSaveAsPanel(CueProjectStore& store, UserPrompts& prompts);
// The import panel; empty when cancelled.
QStringList runImportPanel(UserPrompts& prompts);

// The open-URL rule: only a path whose last extension is "qvp" in any case is a package.
bool isProjectPackagePath(const QString& path);

} // namespace ProjectFileActions

} // namespace quorvel::ui
