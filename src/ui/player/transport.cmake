target_sources(quorvel_ui_player PRIVATE
  player/FadePanel.cpp
  player/FadeTimeEditor.cpp
  player/FadeTimeText.cpp
  player/RepeatPanel.cpp
  player/TransportButtonDefinition.cpp
  player/TransportPanel.cpp
  player/TransportPanelBackground.cpp
  player/TransportPanelLayout.cpp
)
