#pragma once

#include "MeterLevels.h"
#include "PlaybackSession.h"

#include <QObject>
#include <QString>

#include <utility>

class QSettings;

namespace quorvel {
class CueProjectStore;
} // namespace quorvel

namespace quorvel::ui {

// What the output panel reads and writes, apart from its drawing: the two locks mirrored from the
// open project (a change is one undo step of its own), the master gain in decibels over the
// project's linear master volume, and which meter signal is shown, kept in the user settings.
class OutputPanelModel : public QObject {
    Q_OBJECT

public:
    static inline const QString peakMeterPositionKey = QStringLiteral("QuorvelPlayer.peakMeterPosition");
    static inline const QString pre = QStringLiteral("pre");
    static inline const QString post = QStringLiteral("post");
    // Shared with the master level commands of the remote controls.
    static inline const QString masterUndoKey = PlaybackSession::masterVolumeUndoKey;

    OutputPanelModel(CueProjectStore& store, QSettings& settings, QObject* parent = nullptr);

    bool outputDeviceLocked() const { return m_outputDeviceLocked; }
    bool masterLocked() const { return m_masterLocked; }
    void setOutputDeviceLocked(bool locked);
    void setMasterLocked(bool locked);
    // Takes both locks from the open project.
    void applyProjectLockState();

    // −60 … 0 dBFS.
    double masterGainDBFS() const;
    // Ignored when not finite; an unchanged factor records nothing. One drag, written under one
    // undo key many times in quick succession, is one undo step.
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
    QSettings& m_settings;
    bool m_outputDeviceLocked = false;
    bool m_masterLocked = false;
    double m_shownMasterVolume;
};

} // namespace quorvel::ui
