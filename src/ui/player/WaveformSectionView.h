#pragma once

#include "DesignScaledContainer.h"
#include "WaveformLoadRequest.h"

#include <optional>

namespace quorvel {
class WaveformModel;
}

namespace quorvel::ui {

struct ApplicationServices;
class WaveformTimeScaleView;
class WaveformView;

// The waveform of the displayed (selected) cue with its time scale below, for the player area.
// It asks the window's waveform model for the cue's played section whenever the cue, its file or
// its trim changes, and stops that analysis when no cue is selected any more. A click in the
// waveform moves the loaded cue there, or sets where a cue that is not loaded will start.
class WaveformSectionView : public DesignScaledContainer {
    Q_OBJECT

public:
    // The waveform 58 high, 3 apart, the scale 16 high.
    static constexpr double waveformHeight = 58;
    static constexpr double spacing = 3;
    static constexpr double timeScaleHeight = 16;
    static constexpr double sectionDesignHeight = waveformHeight + spacing + timeScaleHeight;

    // `model` is the window's waveform model; it and `services` must outlive the section.
    WaveformSectionView(ApplicationServices& services, WaveformModel& model, QWidget* parent = nullptr);

    WaveformView* waveformView() const { return m_waveform; }
    WaveformTimeScaleView* timeScaleView() const { return m_timeScale; }
    // What the model was last asked for; none with no cue selected.
    const std::optional<WaveformLoadRequest>& loadRequest() const { return m_request; }

private:
    void displayedCueChanged();
    void updateProgress();
    void seek(double fraction);

    ApplicationServices& m_services;
    WaveformModel& m_model;
    WaveformView* m_waveform;
    WaveformTimeScaleView* m_timeScale;
    std::optional<WaveformLoadRequest> m_request;
};

} // namespace quorvel::ui
