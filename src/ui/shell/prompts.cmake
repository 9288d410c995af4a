target_sources(quorvel_ui_shell PRIVATE
  shell/PackageFileDialog.cpp
  shell/PackageIconProvider.cpp
  shell/PackageOpenDialog.cpp
  shell/PackagePathDecision.cpp
  shell/PackageSaveDialog.cpp
  shell/PromptFileDialog.cpp
  shell/QtUserPrompts.cpp
)
