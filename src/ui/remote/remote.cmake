target_sources(quorvel_ui_remote PRIVATE
  remote/GoGuardSettingView.cpp
  remote/RemoteCommandLogModel.cpp
  remote/RemoteControlWindow.cpp
)
