#pragma once

#include <QList>
#include <QWidget>

class QComboBox;
class QSettings;

namespace quorvel {
class GoGuard;
}

namespace quorvel::ui {

// The GO guard's setting: the minimum time between GO commands, off or one of a few lengths. A
// choice takes effect at once and is kept in the machine's settings.
class GoGuardSettingView : public QWidget {
    Q_OBJECT

public:
    // The lengths offered, in seconds; 0 is off.
    static QList<double> offeredIntervals();
    // "オフ", "0.5秒", "1秒", ...
    static QString title(double seconds);

    GoGuardSettingView(GoGuard& guard, QSettings& settings, QWidget* parent = nullptr);

    QComboBox& choice() const { return *m_choice; }

private:
    void choose(int index);

    GoGuard& m_guard;
    QSettings& m_settings;
    QComboBox* m_choice;
};

} // namespace quorvel::ui
