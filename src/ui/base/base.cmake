target_sources(quorvel_ui_base PRIVATE
  base/KeyboardControlFeedbackFlash.cpp
  base/KeyRepeatDetector.cpp
  base/TextEditing.cpp
)
