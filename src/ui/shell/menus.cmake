target_sources(quorvel_ui PRIVATE
  shell/ApplicationMenuController.cpp
  shell/MenuVerification.cpp
  shell/QuorvelApplicationDelegate.cpp
)
