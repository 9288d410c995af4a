target_sources(quorvel_ui PRIVATE
  inspector/CueColorButton.cpp
  inspector/CueColorOption.cpp
  inspector/CueGainScaleView.cpp
  inspector/CueInformationPanel.cpp
  inspector/CueInspectorModel.cpp
  inspector/CueInspectorView.cpp
  inspector/DecibelEntryField.cpp
  inspector/DigitalGainFader.cpp
  inspector/DigitalGainFaderTrack.cpp
  inspector/GainFaderScale.cpp
  inspector/MeterPositionButton.cpp
  inspector/OutputDevicePicker.cpp
  inspector/OutputPanel.cpp
  inspector/OutputPanelModel.cpp
  inspector/PeakMeterScale.cpp
  inspector/PeakMeterView.cpp
)
