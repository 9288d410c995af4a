#pragma once

#include "DesignScaledContainer.h"

#include <QDateTime>

#include <functional>

namespace quorvel::ui {

struct ApplicationServices;
class CurrentClockBlockView;
class PlaybackTimesPanelView;
class TrackDetailsView;

// The top of the player area for the displayed (selected) cue: the clock block with the cue's
// status bar, then a row with the cue's title, state and notes on the left and its running times
// on the right. The row divides its width by PlaybackTimeLayoutMetrics. It follows the store and
// the player itself; a click on the clock block asks for the fullscreen clock.
class PlayerHeaderView : public DesignScaledContainer {
    Q_OBJECT

public:
    static constexpr double blockSpacing = 12;
    static constexpr double rowHeight = 178;
    static double headerDesignHeight();

    using NowSource = std::function<QDateTime()>;

    // The local wall-clock time unless `now` is given. `services` must outlive the header.
    explicit PlayerHeaderView(ApplicationServices& services, QWidget* parent = nullptr, NowSource now = {});

    CurrentClockBlockView* clockBlock() const { return m_clock; }
    TrackDetailsView* trackDetails() const { return m_details; }
    PlaybackTimesPanelView* timesPanel() const { return m_times; }

signals:
    // The operator clicked the clock: the window shows the fullscreen clock.
    void clockClicked();

private:
    void displayedCueChanged();
    void playerStateChanged();
    void updateTimes();

    ApplicationServices& m_services;
    CurrentClockBlockView* m_clock;
    TrackDetailsView* m_details;
    PlaybackTimesPanelView* m_times;
    double m_preferredTitleWidth = 40;
};

} // namespace quorvel::ui
