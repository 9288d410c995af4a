#pragma once

class QWidget;

namespace quorvel::ui {

// The application's About panel, from the menu and from the workspace's logo button.
namespace AboutPanel {

void show(QWidget* parent);

} // namespace AboutPanel

} // namespace quorvel::ui
