target_sources(quorvel_ui PRIVATE
  shell/ProjectFileActions.cpp
)
