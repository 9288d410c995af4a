target_sources(quorvel_ui PRIVATE
  controls/Appearance.cpp
  controls/BrandLogoView.cpp
  controls/DesignScale.cpp
  controls/DesignScaledContainer.cpp
  controls/DesignScaledWidget.cpp
)
target_sources(quorvel_ui PRIVATE
  controls/ControlAccessibleFactory.cpp
  controls/ControlButtonLabelCanvas.cpp
  controls/ControlPressTracker.cpp
  controls/ImmediateOutlinedControlButton.cpp
  controls/ImmediateOutlinedControlButtonStyle.cpp
  controls/PressableControl.cpp
  controls/PressableControlAccessible.cpp
  controls/RepeatModeButton.cpp
  controls/RepeatModeButtonStyle.cpp
  controls/RepeatModeLabel.cpp
  controls/SafetyLockButton.cpp
  controls/SafetyLockButtonStyle.cpp
  controls/SingleLineSlider.cpp
  controls/SingleLineSliderAccessible.cpp
  controls/SingleLineSliderGeometry.cpp
  controls/StaticTextCache.cpp
  controls/SystemFont.cpp
)
