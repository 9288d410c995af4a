target_sources(quorvel_ui PRIVATE trim/TrimEditorWindow.cpp)
