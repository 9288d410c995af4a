#pragma once

#include "DesignScaledContainer.h"
#include "PlaybackScheduler.h"

class QLabel;
class QPushButton;

namespace quorvel::ui {

struct ApplicationServices;
class AudioStateLine;
class DigitalGainFader;
class MeterPositionButton;
class OutputDevicePicker;
class OutputPanelModel;
class PeakMeterView;
class SafetyLockButton;

// The output section under the cue fields: the output device menu with its reload control and
// lock, the master fader and the pre- or post-master peak meters. While shown it asks the player
// for the device list every 2 seconds, so devices plugged in appear by themselves.
class OutputPanel : public DesignScaledContainer {
    Q_OBJECT

public:
    static constexpr double outputBlockHeight = 108;
    static constexpr double blockSpacing = 4;
    static constexpr double faderBlockHeight = 374;
    static constexpr double designHeight = outputBlockHeight + blockSpacing + faderBlockHeight;
    static constexpr double deviceRefreshInterval = 2.0;

    explicit OutputPanel(ApplicationServices& services, QWidget* parent = nullptr);
    ~OutputPanel() override;

    OutputPanelModel& model() const { return *m_model; }
    OutputDevicePicker& devicePicker() const { return *m_picker; }
    QPushButton& reloadButton() const { return *m_reload; }
    SafetyLockButton& outputDeviceLock() const { return *m_deviceLock; }
    DigitalGainFader& masterFader() const { return *m_fader; }
    PeakMeterView& meters() const { return *m_meters; }
    // What is wrong with the sound output, over the free room of the title row.
    AudioStateLine& audioStateLine() const { return *m_audioState; }
    MeterPositionButton& preButton() const { return *m_pre; }
    MeterPositionButton& postButton() const { return *m_post; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showDevices();
    void showLocks();
    void showMeterPosition();
    void showMeterLevels();

    ApplicationServices& m_services;
    OutputPanelModel* m_model;
    QLabel* m_outputTitle;
    SafetyLockButton* m_deviceLock;
    OutputDevicePicker* m_picker;
    QPushButton* m_reload;
    DigitalGainFader* m_fader;
    MeterPositionButton* m_pre;
    MeterPositionButton* m_post;
    PeakMeterView* m_meters;
    AudioStateLine* m_audioState;
    PlaybackScheduler::TaskId m_refreshTask = PlaybackScheduler::noTask;
};

} // namespace quorvel::ui
