# The player area (the workspace's middle column) with its header (clock, title, running times)
# and its waveform section.
target_link_libraries(quorvel_ui_player PUBLIC quorvel_waveform)
target_sources(quorvel_ui_player PRIVATE
  player/ClockStripText.cpp
  player/CurrentClockBlockView.cpp
  player/DisplayedCueState.cpp
  player/PlaybackRunningTimes.cpp
  player/PlaybackTimeLayoutMetrics.cpp
  player/PlaybackTimesPanelView.cpp
  player/PlayerAreaView.cpp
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
