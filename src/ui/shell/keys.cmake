target_sources(quorvel_ui PRIVATE
  shell/CueKeyboardShortcutMonitor.cpp
  shell/KeyboardControlFeedbackFlash.cpp
  shell/KeyRepeatDetector.cpp
)
