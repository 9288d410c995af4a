target_sources(quorvel_ui PRIVATE settings/SettingsWindow.cpp)
