# The cue inspector, its output panel, master fader and meters.
quorvel_add_test(tst_peak_meter SOURCES tst_peak_meter.cpp LIBS quorvel_ui_inspector)
quorvel_add_test(tst_output_panel SOURCES tst_output_panel.cpp LIBS quorvel_ui_shell)
target_include_directories(tst_output_panel PRIVATE ${CMAKE_SOURCE_DIR}/tests/audio)
quorvel_add_test(tst_cue_inspector SOURCES tst_cue_inspector.cpp LIBS quorvel_ui_shell)
target_include_directories(tst_cue_inspector PRIVATE ${CMAKE_SOURCE_DIR}/tests/audio)
# Changes the sound server's default sink and its sinks: runs alone, against the sound server.
quorvel_add_test(tst_output_device_picker SOURCES tst_output_device_picker.cpp LIBS quorvel_ui_inspector)
target_include_directories(tst_output_device_picker PRIVATE ${CMAKE_SOURCE_DIR}/tests/audio)
set_tests_properties(tst_output_device_picker PROPERTIES RUN_SERIAL TRUE LABELS sound-server)
# Not a test: renders the inspector and the settings window to PNG files for looking at them.
add_executable(inspector_preview inspector_preview.cpp)
target_link_libraries(inspector_preview PRIVATE quorvel_ui_shell)
target_include_directories(inspector_preview PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_SOURCE_DIR}/tests/audio)
