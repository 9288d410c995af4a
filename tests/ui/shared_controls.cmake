quorvel_add_test(tst_single_line_slider SOURCES tst_single_line_slider.cpp LIBS quorvel_ui_controls)
quorvel_add_test(tst_control_buttons SOURCES tst_control_buttons.cpp LIBS quorvel_ui_controls)
quorvel_add_test(tst_transport_panel SOURCES tst_transport_panel.cpp LIBS quorvel_ui_shell)
target_include_directories(tst_transport_panel PRIVATE ${CMAKE_SOURCE_DIR}/tests/audio)
# Not a test: renders the transport panel to PNG files for looking at.
add_executable(transport_panel_preview transport_panel_preview.cpp)
target_link_libraries(transport_panel_preview PRIVATE quorvel_ui_shell)
target_include_directories(transport_panel_preview PRIVATE ${CMAKE_SOURCE_DIR}/tests/support ${CMAKE_SOURCE_DIR}/tests/audio)
