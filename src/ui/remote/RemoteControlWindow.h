#pragma once

#include <QWidget>

class QLabel;
class QTreeView;
class QVBoxLayout;

namespace quorvel::ui {

struct ApplicationServices;
class GoGuardSettingView;
class RemoteCommandLogModel;

// The window "リモート操作", opened from the application menu: how the player is fired from
// outside, per machine (nothing here is stored in the show). It holds one panel per section:
// the sections of the remote controls (added with addSection, in the order added), then the GO
// guard and the list of the last remote commands with their source. Hidden, not destroyed, when
// closed.
class RemoteControlWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int defaultWidth = 640;
    static constexpr int defaultHeight = 640;

    explicit RemoteControlWindow(ApplicationServices& services, QWidget* parent = nullptr);

    // Adds a panel headed `heading` holding `body` after the sections added before, above the GO
    // guard. The window takes `body`.
    void addSection(const QString& heading, QWidget* body);

    GoGuardSettingView& goGuardSetting() const { return *m_goGuard; }
    QTreeView& commandList() const { return *m_commandList; }

private:
    QWidget* makePanel(const QString& heading, QWidget* body, int stretch = 0);

    QWidget* m_content;
    QVBoxLayout* m_sections;
    int m_addedSections = 0;
    GoGuardSettingView* m_goGuard;
    RemoteCommandLogModel* m_commandModel;
    QTreeView* m_commandList;
};

} // namespace quorvel::ui
