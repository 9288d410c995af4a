target_sources(quorvel_ui PRIVATE
  base/KeyboardControlFeedbackFlash.cpp
  base/KeyRepeatDetector.cpp
  base/TextEditing.cpp
)
