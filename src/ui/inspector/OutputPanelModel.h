#pragma once

#include "MeterLevels.h"

#include <QObject>
#include <QString>

#include <utility>

class QSettings;

namespace quorvel {
class AdjustableValue;
class CueProjectStore;
} // namespace quorvel

namespace quorvel::ui {

// What the output panel reads and writes, apart from its drawing: the output device's lock mirrored
// from the open project (a change is one undo step of its own), the show's master level (its
// value in decibels over the linear master volume, and its lock), and which meter signal is
// shown, kept in the user settings.
class OutputPanelModel : public QObject {
    Q_OBJECT

public:
    static inline const QString peakMeterPositionKey = QStringLiteral("QuorvelPlayer.peakMeterPosition");
    static inline const QString pre = QStringLiteral("pre");
    static inline const QString post = QStringLiteral("post");
    // `master` is the show's master level (the playback session's); it must outlive the model.
    OutputPanelModel(CueProjectStore& store, AdjustableValue& master, QSettings& settings, QObject* parent = nullptr);

    bool outputDeviceLocked() const { return m_outputDeviceLocked; }
    bool masterLocked() const;
    void setOutputDeviceLocked(bool locked);
    void setMasterLocked(bool locked);
    // Takes the output device's lock from the open project.
    void applyProjectLockState();

    // −60 … 0 dBFS.
    double masterGainDBFS() const;
    // Ignored when not finite or while the master is locked; an unchanged factor records nothing.
    // One drag, written under the master's undo key many times in quick succession, is one undo
    // step.
    void setMasterGainDBFS(double decibels);

    // "pre" or "post" as stored (any other stored text shows the post-master levels).
    QString peakMeterPosition() const;
    void setPeakMeterPosition(const QString& position);
    bool showsPreMasterLevels() const { return peakMeterPosition() == pre; }
    // Left and right levels of the chosen signal.
    std::pair<float, float> shownLevels(const MeterLevels& levels) const;

signals:
    void locksChanged();
    void masterGainChanged();
    void peakMeterPositionChanged();

private:
    CueProjectStore& m_store;
    AdjustableValue& m_master;
    QSettings& m_settings;
    bool m_outputDeviceLocked = false;
};

} // namespace quorvel::ui
