target_sources(quorvel_ui_trim PRIVATE
  trim/AudioTrimEditorView.cpp
  trim/TrimDraft.cpp
  trim/TrimEditorWindow.cpp
  trim/TrimKeyboardAction.cpp
  trim/TrimKeyboardShortcutMonitor.cpp
  trim/TrimMarkerLayout.cpp
  trim/TrimRuler.cpp
  trim/TrimRulerView.cpp
  trim/TrimTime.cpp
  trim/TrimTimeComponentBinding.cpp
  trim/TrimTimeComponentFormatStyle.cpp
  trim/TrimTimeField.cpp
  trim/TrimWaveformCanvas.cpp
  trim/TrimWaveformGeometry.cpp
  trim/TrimWaveformMarkers.cpp
  trim/TrimWaveformView.cpp
  trim/WaveformSlashIcon.cpp
)
# The trim editor owns the waveform of the cue it shows.
target_link_libraries(quorvel_ui_trim PUBLIC quorvel_waveform)
