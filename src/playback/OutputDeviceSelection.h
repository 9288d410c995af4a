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
    // The device for a player object: none for the system default.
    std::optional<QString> setting() const;

    // Reads the list again; the choice stays while its device is listed.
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
    bool isListed(const QString& uid) const;

    OutputDeviceHardware& m_hardware;
    QList<AudioOutputDevice> m_devices;
    QString m_selectedUID;
};

} // namespace quorvel
