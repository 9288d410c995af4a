#pragma once

#include "AudioOutputDevice.h"

#include <QComboBox>
#include <QList>

namespace quorvel::ui {

// The menu of output devices: each entry shows a device's name and stands for its UID. A new
// list is merged into the entries in place (renamed, added, removed, moved), so a list that did
// not change leaves the menu untouched and an open menu stays open with the chosen entry kept.
// Only the operator's choice is reported (deviceChosen); showing a selection never is.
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
};

} // namespace quorvel::ui
