#pragma once

#include <QWidget>

namespace quorvel::ui {

struct ApplicationServices;
class ContentView;

// The place of the workspace in the project window while a project is open; the workspace's
// columns (ContentView) live in it.
class WorkspaceContainer : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumWidth = 1180;
    static constexpr int minimumHeight = 720;

    explicit WorkspaceContainer(ApplicationServices& services, QWidget* parent = nullptr);

    ContentView* contentView() const { return m_contentView; }

private:
    ContentView* m_contentView;
};

} // namespace quorvel::ui
