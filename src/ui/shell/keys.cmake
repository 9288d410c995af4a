target_sources(quorvel_ui_shell PRIVATE
  shell/CueKeyboardShortcutMonitor.cpp
)
