target_sources(quorvel_ui_shell PRIVATE
  shell/CurrentClockWindowController.cpp
  shell/FullscreenClockColor.cpp
  shell/FullscreenClockColorButton.cpp
  shell/FullscreenClockColorSetting.cpp
  shell/FullscreenClockLayout.cpp
  shell/FullscreenClockView.cpp
  shell/RollingDigitTransition.cpp
)
