target_sources(quorvel_ui PRIVATE
  inspector/CueColorButton.cpp
  inspector/CueColorOption.cpp
  inspector/CueGainScaleView.cpp
  inspector/CueInspectorModel.cpp
  inspector/DecibelEntryField.cpp
  inspector/DigitalGainFaderTrack.cpp
  inspector/GainFaderScale.cpp
  inspector/MeterPositionButton.cpp
  inspector/OutputDevicePicker.cpp
  inspector/OutputPanelModel.cpp
  inspector/PeakMeterScale.cpp
  inspector/PeakMeterView.cpp
)
# The panels built on the shared lock and slider controls.
# PENDING-CONTROLS
