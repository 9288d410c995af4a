quorvel_add_test(tst_workspace_layout SOURCES tst_workspace_layout.cpp LIBS quorvel_ui_workspace)
foreach(name tst_content_view tst_cue_list tst_playlist_sidebar)
  quorvel_add_test(${name} SOURCES ${name}.cpp LIBS quorvel_ui_shell)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/audio)
endforeach()
# Not a test: pictures of the workspace to look at (see the file's first lines).
add_executable(workspace_preview workspace_preview.cpp)
target_link_libraries(workspace_preview PRIVATE quorvel_ui_shell)
target_include_directories(workspace_preview PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_SOURCE_DIR}/tests/audio)
