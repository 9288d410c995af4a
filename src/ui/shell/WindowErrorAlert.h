#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace quorvel {
class AudioPlaybackController;
class CueProjectStore;
} // namespace quorvel

namespace quorvel::ui {

class UserPrompts;

// The one error alert of the project window. The start screen shows the store's error pair; the
// workspace shows the store's and the player's. It is presented while a message is set; when the
// operator dismisses it, it clears what it showed and presents the next error, if any.
class WindowErrorAlert : public QObject {
    Q_OBJECT

public:
    struct Content {
        QString title;
        QString message;
        friend bool operator==(const Content&, const Content&) = default;
    };

    // What the alert shows, or none while no message is set. The store's values come first;
    // "エラー" and "不明なエラー" stand in for a missing title or message.
    static std::optional<Content> content(const std::optional<QString>& storeTitle,
                                          const std::optional<QString>& storeMessage,
                                          const std::optional<QString>& playerTitle,
                                          const std::optional<QString>& playerMessage);

    WindowErrorAlert(CueProjectStore& store, AudioPlaybackController& player, UserPrompts& prompts,
                     QObject* parent = nullptr);

    // The workspace includes the player's errors; the start screen does not.
    void setIncludesPlayerErrors(bool includes);

private:
    // Shown from the event loop, never from inside the call that set the error.
    void presentSoon();
    void present();

    CueProjectStore& m_store;
    AudioPlaybackController& m_player;
    UserPrompts& m_prompts;
    bool m_includesPlayerErrors = false;
    bool m_isPending = false;
    bool m_isPresenting = false;
};

} // namespace quorvel::ui
