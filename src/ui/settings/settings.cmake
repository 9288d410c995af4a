target_sources(quorvel_ui_settings PRIVATE
  settings/ApplicationKeyCapture.cpp
  settings/KeyboardShortcutDraft.cpp
  settings/KeyboardShortcutEditor.cpp
  settings/SettingsButtonLabel.cpp
  settings/SettingsView.cpp
  settings/SettingsWindow.cpp
  settings/ShortcutCapturePanel.cpp
)
