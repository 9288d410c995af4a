/*
 * Turns error changes in the store and the player into one alert at a time. Each signal leads to
 * presentSoon, which queues a single present call; that call reads the errors, shows them, clears
 * what was read and queues another look. The cycle ends when content finds no message.
 */
#include "WindowErrorAlert.h"

#include "AudioPlaybackController.h"
#include "CueProjectStore.h"
#include "UserPrompts.h"

#include <QTimer>

namespace quorvel::ui {

std::optional<WindowErrorAlert::Content> WindowErrorAlert::content(const std::optional<QString>& storeTitle,
                                                                   const std::optional<QString>& storeMessage,
                                                                   const std::optional<QString>& playerTitle,
                                                                   const std::optional<QString>& playerMessage)
{
    // A title alone does not raise an alert.
    if (!storeMessage && !playerMessage)
        return std::nullopt;
    // Title and message fall back separately: a store message without a title appears under the
    // player's title if there is one.
    return Content{storeTitle.value_or(playerTitle.value_or(QStringLiteral("エラー"))),
                   storeMessage.value_or(playerMessage.value_or(QStringLiteral("不明なエラー")))};
}

WindowErrorAlert::WindowErrorAlert(CueProjectStore& store, AudioPlaybackController& player, UserPrompts& prompts,
                                   QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_player(player)
    , m_prompts(prompts)
{
    connect(&m_store, &CueProjectStore::lastErrorChanged, this, &WindowErrorAlert::presentSoon);
    connect(&m_player, &AudioPlaybackController::errorMessageChanged, this, &WindowErrorAlert::presentSoon);
    // Picks up an error that was set before the signals were connected.
    presentSoon();
}

void WindowErrorAlert::setIncludesPlayerErrors(bool includes)
{
    m_includesPlayerErrors = includes;
    presentSoon();
}

void WindowErrorAlert::presentSoon()
{
    // A request during an alert can be dropped because present asks again once the alert closes.
    if (m_isPending || m_isPresenting)
        return;
    m_isPending = true;
    QTimer::singleShot(0, this, [this] {
        m_isPending = false;
        present();
    });
}

void WindowErrorAlert::present()
{
    // Read once, since the setting may change while the alert is open and the clearing below must
    // match what was shown.
    const bool withPlayer = m_includesPlayerErrors;
    const std::optional<QString> storeTitle = m_store.lastErrorTitle();
    const std::optional<QString> storeMessage = m_store.lastError();
    const std::optional<QString> playerTitle = withPlayer ? m_player.errorTitle() : std::nullopt;
    const std::optional<QString> playerMessage = withPlayer ? m_player.errorMessage() : std::nullopt;
    const std::optional<Content> shown = content(storeTitle, storeMessage, playerTitle, playerMessage);
    if (!shown)
        return;
    m_isPresenting = true;
    m_prompts.showMessage(shown->title, shown->message);
    m_isPresenting = false;
    // Only the pair whose message was shown is spent (with a lone title of the other that stood in
    // for its own), and only while it is still the one shown: an error raised while the alert was
    // open is shown next, never cleared unread.
    const bool storeUnchanged = m_store.lastErrorTitle() == storeTitle && m_store.lastError() == storeMessage;
    // Without the player's errors this compares against empty values, but both uses below also
    // test withPlayer.
    const bool playerUnchanged = m_player.errorTitle() == playerTitle && m_player.errorMessage() == playerMessage;
    if (storeMessage) {
        if (storeUnchanged)
            m_store.clearLastError();
        if (withPlayer && !storeTitle && playerTitle && !playerMessage && playerUnchanged)
            m_player.clearError();
    } else {
        if (withPlayer && playerUnchanged)
            m_player.clearError();
        if (storeTitle && storeUnchanged)
            m_store.clearLastError();
    }
    presentSoon();
}

} // namespace quorvel::ui
