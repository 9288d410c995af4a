#pragma once

#include "AudioOutputDevice.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace quorvel {

class OutputDeviceHardware;

// The output devices the cue player can sound through and the one chosen: the machine's list, a
// choice that falls back to the system default (or the first device) once its device is gone,
// and making a picked device the system default. Main thread only; the hardware must outlive it.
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
    // Makes a listed device the system default and the choice.
    std::optional<Failure> select(const QString& uid);

signals:
    void devicesChanged();
    void selectedUIDChanged();
    // A choice was made, also one that names the same device again: the output is opened anew.
    void chosen();

private:
    void setDevices(const QList<AudioOutputDevice>& devices);
    void choose(const QString& uid);
    void setSelectedUID(const QString& uid);
    bool isListed(const QString& uid) const;

    OutputDeviceHardware& m_hardware;
    QList<AudioOutputDevice> m_devices;
    QString m_selectedUID;
    QString m_pickedUID;  // the operator's last pick
};

} // namespace quorvel
