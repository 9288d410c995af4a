quorvel_add_test(tst_trim_editor_logic SOURCES tst_trim_editor_logic.cpp LIBS quorvel_ui_trim)
quorvel_add_test(tst_trim_waveform_view SOURCES tst_trim_waveform_view.cpp LIBS quorvel_ui_trim)
quorvel_add_test(tst_audio_trim_editor SOURCES tst_audio_trim_editor.cpp LIBS quorvel_ui_shell)
target_include_directories(tst_audio_trim_editor PRIVATE ${CMAKE_SOURCE_DIR}/tests/audio)
# Pictures of the editor for looking at it (not a test).
add_executable(trim_editor_pictures trim_editor_pictures.cpp)
target_link_libraries(trim_editor_pictures PRIVATE quorvel_ui_shell)
target_include_directories(trim_editor_pictures PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_SOURCE_DIR}/tests/audio)
