target_sources(quorvel_ui_remote PRIVATE
  remote/GoGuardSettingView.cpp
  remote/MidiSettingsSection.cpp
  remote/OscSettingsSection.cpp
  remote/RemoteCommandLogModel.cpp
  remote/RemoteControlWindow.cpp
)
target_link_libraries(quorvel_ui_remote PUBLIC quorvel_remote_osc quorvel_remote_midi)
