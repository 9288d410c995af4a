#pragma once

#include <QWidget>

namespace quorvel::ui {

// The place of the workspace in the project window while a project is open; the workspace's
// columns live in it.
class WorkspaceContainer : public QWidget {
    Q_OBJECT

public:
    static constexpr int minimumWidth = 1180;
    static constexpr int minimumHeight = 720;

    explicit WorkspaceContainer(QWidget* parent = nullptr);
};

} // namespace quorvel::ui
