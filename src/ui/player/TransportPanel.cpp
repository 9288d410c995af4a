/*
 * Builds the transport controls and ties them to the player, the shortcut preferences and the
 * keyboard flash. The constructor walks the button table once and files every button under its
 * feedback case in m_buttons, the map through which the show functions and button() find their
 * targets. Clicks go through perform(), which turns the case into a command, while player and
 * store signals refresh enablement. The locks live in the fade editors and the repeat panel, so
 * the accessors here just forward.
 */
#include "TransportPanel.h"

#include "ApplicationServices.h"
#include "AudioPlaybackController.h"
#include "CueProjectStore.h"
#include "FadePanel.h"
#include "FadeTimeEditor.h"
#include "ImmediateOutlinedControlButton.h"
#include "KeyboardControlFeedbackFlash.h"
#include "KeyboardShortcutPreferences.h"
#include "PlaybackCommandCore.h"
#include "PlaybackSession.h"
#include "RepeatPanel.h"
#include "TransportButtonDefinition.h"
#include "TransportPanelLayout.h"

namespace quorvel::ui {

namespace {

using Kind = FadeKind;
using Row = TransportButtonDefinition::Row;

// A value means the button already exists inside the fade panel; nullopt means the transport panel
// creates it itself.
std::optional<Kind> fadeKind(KeyboardControlFeedback litWhen)
{
    switch (litWhen) {
    case KeyboardControlFeedback::fadePlay:
        return Kind::fadeIn;
    case KeyboardControlFeedback::crossfade:
        return Kind::crossfade;
    case KeyboardControlFeedback::fadeStop:
        return Kind::fadeOut;
    default:
        return std::nullopt;
    }
}

} // namespace

TransportPanel::TransportPanel(ApplicationServices& services, KeyboardControlFeedbackFlash& keyboardFeedback,
                               QWidget* parent)
    : DesignScaledContainer(TransportPanelLayout::designHeight, parent)
    , m_services(services)
    , m_keyboardFeedback(keyboardFeedback)
    , m_fadePanel(new FadePanel(services.session, this))
    , m_repeatPanel(new RepeatPanel(services.session.repeatMode(), this))
{
    QList<ImmediateOutlinedControlButton*> navigation;
    QList<ImmediateOutlinedControlButton*> play;
    for (const TransportButtonDefinition& definition : TransportButtonDefinition::all()) {
        ImmediateOutlinedControlButton* button = nullptr;
        if (const std::optional<Kind> kind = fadeKind(definition.litWhen)) {
            // Borrowed from the fade panel, which therefore has to exist before this loop. It gets
            // no placement of its own here, since the fade panel is placed as a whole.
            button = &m_fadePanel->button(*kind);
        } else {
            // Whatever reaches this branch outside the navigation row counts as a play button, so
            // a new row would need its own list.
            button = new ImmediateOutlinedControlButton(definition.buttonOptions(), this);
            (definition.row == Row::navigation ? navigation : play).append(button);
        }
        m_buttons[definition.litWhen] = button;
        connect(button, &PressableControl::triggered, this, [this, litWhen = definition.litWhen] { perform(litWhen); });
    }

    // Lock changes in the editors leave as the panel's own notify signals, with no copy of the
    // lock kept here.
    connect(&m_fadePanel->editor(Kind::fadeIn), &FadeTimeEditor::isLockedChanged, this,
            &TransportPanel::fadeInLockedChanged);
    connect(&m_fadePanel->editor(Kind::crossfade), &FadeTimeEditor::isLockedChanged, this,
            &TransportPanel::crossfadeLockedChanged);
    connect(&m_fadePanel->editor(Kind::fadeOut), &FadeTimeEditor::isLockedChanged, this,
            &TransportPanel::fadeOutLockedChanged);
    connect(m_repeatPanel, &RepeatPanel::isLockedChanged, this, &TransportPanel::repeatLockedChanged);

    AudioPlaybackController& player = services.player;
    for (auto signal : {&AudioPlaybackController::isPlayingChanged, &AudioPlaybackController::currentCueIDChanged,
                        &AudioPlaybackController::playbackStatusChanged, &AudioPlaybackController::playbackPlaylistIDChanged})
        connect(&player, signal, this, &TransportPanel::showEnablement);
    connect(&services.store, &CueProjectStore::projectChanged, this, &TransportPanel::showEnablement);
    connect(&services.shortcutPreferences, &KeyboardShortcutPreferences::globalBindingsChanged, this,
            &TransportPanel::showShortcuts);
    connect(&keyboardFeedback, &KeyboardControlFeedbackFlash::keyboardControlFeedbackChanged, this,
            &TransportPanel::showKeyboardFeedback);
    // The signals report later changes, so the present state is pulled once. These calls read
    // m_buttons and must follow the loop that fills it.
    showShortcuts();
    showEnablement();
    showKeyboardFeedback();

    // The two lists are captured by value because they are locals and the function outlives the
    // constructor. Index i pairs a button with its rectangle, so the table's four navigation and
    // three play entries must match the counts in TransportPanelLayout.
    setPlacement([this, navigation, play](const QSizeF& designSize) {
        const double width = designSize.width();
        std::vector<Placement> placements;
        const QList<QRectF> navigationRects = TransportPanelLayout::navigationButtons(width);
        for (int i = 0; i < navigation.size(); ++i)
            placements.push_back({navigation.at(i), navigationRects.at(i)});
        const QList<QRectF> playRects = TransportPanelLayout::playButtons(width);
        for (int i = 0; i < play.size(); ++i)
            placements.push_back({play.at(i), playRects.at(i)});
        placements.push_back({m_fadePanel, TransportPanelLayout::fadePanel(width)});
        placements.push_back({m_repeatPanel, TransportPanelLayout::repeatPanel(width)});
        return placements;
    });
}

bool TransportPanel::fadeInLocked() const { return m_fadePanel->editor(Kind::fadeIn).isLocked(); }
void TransportPanel::setFadeInLocked(bool locked) { m_fadePanel->editor(Kind::fadeIn).setLocked(locked); }
bool TransportPanel::crossfadeLocked() const { return m_fadePanel->editor(Kind::crossfade).isLocked(); }
void TransportPanel::setCrossfadeLocked(bool locked) { m_fadePanel->editor(Kind::crossfade).setLocked(locked); }
bool TransportPanel::fadeOutLocked() const { return m_fadePanel->editor(Kind::fadeOut).isLocked(); }
void TransportPanel::setFadeOutLocked(bool locked) { m_fadePanel->editor(Kind::fadeOut).setLocked(locked); }
bool TransportPanel::repeatLocked() const { return m_repeatPanel->isLocked(); }
void TransportPanel::setRepeatLocked(bool locked) { m_repeatPanel->setLocked(locked); }

ImmediateOutlinedControlButton& TransportPanel::button(KeyboardControlFeedback litWhen) const
{
    // Throws std::out_of_range for a case that has no button.
    return *m_buttons.at(litWhen);
}

void TransportPanel::perform(KeyboardControlFeedback button)
{
    using Source = PlaybackCommandSource;
    using Kind = PlaybackCommand::Kind;
    // Play and pause are handled first because the table gives both togglePlayback: through the
    // loop below, either would submit a toggle. The other buttons take their action from the
    // table, and a case with no entry submits nothing.
    switch (button) {
    case KeyboardControlFeedback::play:
        // The button only plays or resumes; toggling is the keyboard's.
        m_services.commands.submit(PlaybackCommand::of(Kind::playSelected, Source::transportButton));
        return;
    case KeyboardControlFeedback::pause:
        m_services.commands.submit(PlaybackCommand::of(Kind::pause, Source::transportButton));
        return;
    default:
        break;
    }
    for (const TransportButtonDefinition& definition : TransportButtonDefinition::all()) {
        if (definition.litWhen == button) {
            m_services.commands.submit(PlaybackCommand::fromAction(definition.keyAction, Source::transportButton));
            return;
        }
    }
}

void TransportPanel::showShortcuts()
{
    const CueProject& project = m_services.store.project();
    for (const TransportButtonDefinition& definition : TransportButtonDefinition::all()) {
        const QString text = m_services.shortcutPreferences.definition(definition.keyAction, project).displayString();
        // An empty text clears the shortcut. Play and pause show the same key, as they share an
        // action.
        m_buttons.at(definition.litWhen)->setShortcut(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    }
}

void TransportPanel::showEnablement()
{
    const AudioPlaybackController& player = m_services.player;
    // Pause needs running playback and crossfade asks the player; the other eight buttons are not
    // switched here.
    m_buttons.at(KeyboardControlFeedback::pause)->setEnabled(player.isPlaying());
    m_buttons.at(KeyboardControlFeedback::crossfade)->setEnabled(player.canCrossfade());
}

void TransportPanel::showKeyboardFeedback()
{
    const std::optional<KeyboardControlFeedback> lit = m_keyboardFeedback.keyboardControlFeedback();
    const bool ignored = m_keyboardFeedback.isIgnored();
    // Visits every button so that the one lit before is cleared. An empty lit equals no case, and
    // the matching button gets exactly one of the two looks, pressed or ignored.
    for (const auto& [litWhen, button] : m_buttons) {
        button->setExternallyPressed(lit == litWhen && !ignored);
        button->setShowsIgnored(lit == litWhen && ignored);
    }
}

} // namespace quorvel::ui
