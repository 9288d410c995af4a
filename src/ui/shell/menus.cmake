target_sources(quorvel_ui_shell PRIVATE
  shell/ApplicationMenuController.cpp
  shell/MenuVerification.cpp
  shell/QuorvelApplicationDelegate.cpp
)
