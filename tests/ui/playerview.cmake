quorvel_add_test(tst_playback_time_layout SOURCES tst_playback_time_layout.cpp LIBS quorvel_ui_player)
quorvel_add_test(tst_waveform_geometry SOURCES tst_waveform_geometry.cpp LIBS quorvel_ui_player)
quorvel_add_test(tst_player_sections SOURCES tst_player_sections.cpp LIBS quorvel_ui_shell)
target_include_directories(tst_player_sections PRIVATE ${CMAKE_SOURCE_DIR}/tests/audio)
# Renders the player sections to PNG files for looking at them (not a test).
add_executable(preview_player_sections preview_player_sections.cpp)
target_link_libraries(preview_player_sections PRIVATE quorvel_ui_shell Qt6::Test)
target_include_directories(preview_player_sections PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_SOURCE_DIR}/tests/audio)
