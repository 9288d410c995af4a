/*
 * Keeps a combo box in step with a list of audio devices, identified by the UID in each item's
 * data while the name is just shown. Updates from the program run with signals blocked; an
 * operator's choice leaves as deviceChosen. The wheel and most keys are ignored, so the choice is
 * made in the popup.
 */
#include "OutputDevicePicker.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace quorvel::ui {

OutputDevicePicker::OutputDevicePicker(QWidget* parent)
    : QComboBox(parent)
{
    setAccessibleName(QStringLiteral("出力先"));
    setToolTip(QStringLiteral("出力先"));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // activated comes from user interaction, and also when the current entry is picked again,
    // which currentIndexChanged would not report.
    connect(this, &QComboBox::activated, this, [this](int index) { emit deviceChosen(itemData(index).toString()); });
}

void OutputDevicePicker::setDevices(const QList<AudioOutputDevice>& devices)
{
    const QSignalBlocker blocker(this);
    // Read before the list is edited, since removing and inserting items shifts the current index.
    const QString shown = shownUID();
    QStringList wanted;
    for (const AudioOutputDevice& device : devices)
        wanted.append(device.uid);
    // Runs backwards so that a removal does not shift the rows still to be visited.
    for (int i = count() - 1; i >= 0; --i)
        if (!wanted.contains(itemData(i).toString()))
            removeItem(i);
    // Rows before i already match the devices. With A, B, C shown and C, A, B wanted, C is taken
    // from row 2 and inserted at row 0; A and B then match and stay untouched.
    for (int i = 0; i < devices.size(); ++i) {
        const AudioOutputDevice& device = devices.at(i);
        const int found = findData(device.uid);
        if (found != i) {
            if (found >= 0)
                removeItem(found);
            insertItem(i, device.name, device.uid);
        } else if (itemText(i) != device.name) {
            setItemText(i, device.name);
        }
    }
    // Moving the shown entry takes it out for a moment, and Qt then selects another; this puts the
    // choice back if its device is still listed.
    const int keep = findData(shown);
    if (keep >= 0 && keep != currentIndex())
        setCurrentIndex(keep);
}

void OutputDevicePicker::setSelectedUID(const QString& uid)
{
    const QSignalBlocker blocker(this);
    // An unknown UID gives −1, which leaves no entry selected.
    const int index = findData(uid);
    if (index != currentIndex())
        setCurrentIndex(index);
}

void OutputDevicePicker::wheelEvent(QWheelEvent* event)
{
    // Left to the panel around it, as over any label.
    event->ignore();
}

void OutputDevicePicker::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Up and Down need Alt here, because QComboBox would otherwise step to another device at once.
    const bool opensMenu = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F4
                           || ((key == Qt::Key_Down || key == Qt::Key_Up) && event->modifiers().testFlag(Qt::AltModifier));
    if (opensMenu) {
        showPopup();
        event->accept();
        return;
    }
    // Tab and the window's own keys go on; nothing else moves the choice.
    event->ignore();
}

QStringList OutputDevicePicker::uids() const
{
    QStringList result;
    for (int i = 0; i < count(); ++i)
        result.append(itemData(i).toString());
    return result;
}

QString OutputDevicePicker::shownUID() const
{
    return currentIndex() >= 0 ? itemData(currentIndex()).toString() : QString();
}

} // namespace quorvel::ui
