/*
 * Connects the store and the player to the clock block, the track details and the times panel.
 * Changes pass down a chain: a new selection or project refreshes the texts and then the state, a
 * new player state refreshes the status and then the times, and a tick of the player refreshes the
 * times alone. Each step reads the store and the player afresh, so no copy of the cue is kept.
 * Only the title's preferred width is remembered, for the placement.
 */
#include "PlayerHeaderView.h"

#include "ApplicationServices.h"
#include "AudioPlaybackController.h"
#include "CueProjectStore.h"
#include "CurrentClockBlockView.h"
#include "DisplayedCueState.h"
#include "PlaybackRunningTimes.h"
#include "PlaybackTimeLayoutMetrics.h"
#include "PlaybackTimesPanelView.h"
#include "TrackDetailsView.h"


namespace quorvel::ui {

double PlayerHeaderView::headerDesignHeight()
{
    return CurrentClockBlockView::blockHeight + blockSpacing + rowHeight;
}

PlayerHeaderView::PlayerHeaderView(ApplicationServices& services, QWidget* parent, NowSource now)
    : DesignScaledContainer(headerDesignHeight(), parent)
    , m_services(services)
    , m_clock(new CurrentClockBlockView(services.scheduler, std::move(now), this))
    , m_details(new TrackDetailsView(this))
    , m_times(new PlaybackTimesPanelView(this))
{
    // The placement also hands the children their inner measures, so their contents and their
    // rectangles come from the same metrics.
    setPlacement([this](const QSizeF& designSize) {
        const double width = designSize.width();
        const double rowTop = CurrentClockBlockView::blockHeight + blockSpacing;
        const PlaybackTimeLayoutMetrics metrics(width, m_preferredTitleWidth);
        m_details->setTitleWidth(metrics.titleWidth());
        m_times->setMetrics(metrics);
        // Three rows and the padding make 166 at the compact size and 178 at full growth, which
        // just fills the row's height.
        const double timesHeight = 3 * metrics.rowHeight() + 2 * PlaybackTimeLayoutMetrics::verticalPadding;
        return std::vector<Placement>{
            {m_clock, QRectF(0, 0, width, CurrentClockBlockView::blockHeight)},
            {m_details, QRectF(0, rowTop, metrics.detailsWidth(), rowHeight)},
            {m_times, QRectF(width - metrics.timesWidth(), rowTop, metrics.timesWidth(), timesHeight)},
        };
    });

    connect(m_clock, &CurrentClockBlockView::clicked, this, &PlayerHeaderView::clockClicked);

    CueProjectStore& store = services.store;
    AudioPlaybackController& player = services.player;
    connect(&store, &CueProjectStore::selectedCueIDChanged, this, &PlayerHeaderView::displayedCueChanged);
    connect(&store, &CueProjectStore::projectChanged, this, &PlayerHeaderView::displayedCueChanged);
    connect(&player, &AudioPlaybackController::currentCueIDChanged, this, &PlayerHeaderView::playerStateChanged);
    connect(&player, &AudioPlaybackController::playbackStatusChanged, this, &PlayerHeaderView::playerStateChanged);
    connect(&player, &AudioPlaybackController::currentTimeChanged, this, &PlayerHeaderView::updateTimes);
    connect(&player, &AudioPlaybackController::durationChanged, this, &PlayerHeaderView::updateTimes);
    // The signals report only later changes, so the first contents are set here, once the children
    // and the placement exist.
    displayedCueChanged();
}

void PlayerHeaderView::displayedCueChanged()
{
    const std::optional<Cue> cue = m_services.store.selectedCue();
    const QString name = cue ? cue->name : QString();
    // The notes take the subtitle's place, with the file name standing in when they are empty.
    // With no cue both texts are empty.
    m_details->setTexts(name, !cue ? QString() : cue->notes.isEmpty() ? cue->fileName : cue->notes);
    const double preferred = PlaybackTimeLayoutMetrics::stableTitleWidth(name);
    // The width depends on the name alone, so edits to the notes need no new layout. An empty name
    // gives 40, the initial value.
    if (preferred != m_preferredTitleWidth) {
        m_preferredTitleWidth = preferred;
        relayout();
    }
    playerStateChanged();
}

void PlayerHeaderView::playerStateChanged()
{
    const PlayerReading reading = PlayerReading::of(m_services.player);
    const std::optional<Cue> cue = m_services.store.selectedCue();
    // With no selected cue a null id is passed.
    const DisplayedCueState state(cue ? cue->id : QUuid(), reading);
    m_details->setState(state);
    m_clock->setStatus(state);
    updateTimes();
}

void PlayerHeaderView::updateTimes()
{
    // One reading serves all three times, so they describe the same moment.
    const PlayerReading reading = PlayerReading::of(m_services.player);
    const std::optional<Cue> cue = m_services.store.selectedCue();
    m_times->setTimes(PlaybackRunningTimes::elapsedTime(cue, reading), PlaybackRunningTimes::remainingTime(cue, reading),
                      PlaybackRunningTimes::playlistRemainingTime(m_services.store.project().cues,
                                                                  m_services.store.selectedCueID(), reading));
}

} // namespace quorvel::ui
