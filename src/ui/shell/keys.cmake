target_sources(quorvel_ui PRIVATE
  shell/CueKeyboardShortcutMonitor.cpp
)
