# The player area's header (clock, title, running times) and its waveform section.
target_include_directories(quorvel_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quorvel_ui PUBLIC quorvel_waveform)
target_sources(quorvel_ui PRIVATE
  player/ClockStripText.cpp
  player/CurrentClockBlockView.cpp
  player/DisplayedCueState.cpp
  player/PlaybackRunningTimes.cpp
  player/PlaybackTimeLayoutMetrics.cpp
  player/PlaybackTimesPanelView.cpp
  player/PlayerFonts.cpp
  player/PlayerHeaderView.cpp
  player/PlayerReading.cpp
  player/TrackDetailsView.cpp
  player/WaveformLoadRequest.cpp
  player/WaveformSectionView.cpp
  player/WaveformTimeScale.cpp
  player/WaveformTimeScaleView.cpp
  player/WaveformView.cpp
  player/WaveformViewGeometry.cpp
)
