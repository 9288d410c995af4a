quorvel_add_test(tst_settings_window SOURCES tst_settings_window.cpp LIBS quorvel_ui)
target_include_directories(tst_settings_window PRIVATE ${CMAKE_SOURCE_DIR}/tests/audio)
