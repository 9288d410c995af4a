#pragma once

#include "AudioOutputDevice.h"

#include <QComboBox>
#include <QList>

namespace quorvel::ui {

// The menu of output devices: each entry shows a device's name and stands for its UID. A new
// list is merged into the entries in place (renamed, added, removed, moved), so a list that did
// not change leaves the menu untouched and an open menu stays open with the chosen entry kept.
// Only the operator's choice is reported (deviceChosen); showing a selection never is. The device
// changes only by opening the menu and choosing in it: the wheel over the closed menu and the
// arrow, paging and letter keys do not step through the devices (a slip of the hand would move
// the show to another output mid-cue); the keys that open a menu still do.
class OutputDevicePicker : public QComboBox {
    Q_OBJECT

public:
    explicit OutputDevicePicker(QWidget* parent = nullptr);

    void setDevices(const QList<AudioOutputDevice>& devices);
    void setSelectedUID(const QString& uid);
    QStringList uids() const;
    QString shownUID() const;

signals:
    void deviceChosen(const QString& uid);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace quorvel::ui
