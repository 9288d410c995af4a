#pragma once

#include "AudioOutputDevice.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <cstdint>
#include <optional>

namespace quorvel {

class OutputDeviceHardware;

// The output devices the cue player can sound through and the one chosen: the machine's list, a
// choice that falls back to the system default (or the first device) once its device is gone,
// and making a picked device the system default. Main thread only; the hardware must outlive it.
// Making a device the default waits on the sound server (round trips of up to seconds), so a
// pick runs on a worker thread of its own and is settled on the main thread; picks run in the
// order they were made.
//
// A device the operator picked that goes missing for a moment (an interface re-plugged) is not
// given up: the shown choice falls back as above, but the sound stays bound to the picked device
// (the engine plays it on the default device meanwhile and says so) and the choice returns to it
// when a refresh lists it again.
class OutputDeviceSelection : public QObject {
    Q_OBJECT

public:
    // What went wrong when a pick did not take; the list should then be read again.
    struct Failure {
        QString title;
        QString message;
    };

    explicit OutputDeviceSelection(OutputDeviceHardware& hardware, QObject* parent = nullptr);

    QList<AudioOutputDevice> devices() const { return m_devices; }
    QString selectedUID() const { return m_selectedUID; }
    // The device for a player object: none for the system default; the picked device while it is
    // missing.
    std::optional<QString> setting() const;

    // Reads the list again; the choice stays while its device is listed, and returns to the
    // picked device when it is listed again.
    void refresh();
    // Waits for a pick under way.
    ~OutputDeviceSelection() override;

    // Starts making a listed device the system default and the choice; pickFinished follows
    // once it has taken or failed (at once for a device that is not listed).
    void select(const QString& uid);
    // Whether a pick has not finished yet.
    bool isPicking() const { return m_picksUnderWay > 0; }

signals:
    void devicesChanged();
    void selectedUIDChanged();
    // A choice was made, also one that names the same device again: the output is opened anew.
    void chosen();
    // A pick has ended: with no failure when the device is now the default and the choice.
    void pickFinished(const std::optional<quorvel::OutputDeviceSelection::Failure>& failure);

private:
    void setDevices(const QList<AudioOutputDevice>& devices);
    void choose(const QString& uid);
    void setSelectedUID(const QString& uid);
    bool isListed(const QString& uid) const;
    void finishPick(const QString& uid, std::int32_t status);

    OutputDeviceHardware& m_hardware;
    QList<AudioOutputDevice> m_devices;
    QString m_selectedUID;
    QString m_pickedUID;  // the operator's last pick
    int m_picksUnderWay = 0;
    // One thread, so that picks reach the server in the order they were made.
    QThreadPool m_pickWorker;
};

} // namespace quorvel
