target_sources(quorvel_ui_shell PRIVATE
  shell/AboutPanel.cpp
  shell/ApplicationCommands.cpp
  shell/ApplicationWindows.cpp
  shell/ProjectFileActions.cpp
  shell/ProjectStartView.cpp
  shell/ProjectWindow.cpp
  shell/ProjectWindowFrameRule.cpp
  shell/WindowErrorAlert.cpp
  shell/WorkspaceContainer.cpp
)
