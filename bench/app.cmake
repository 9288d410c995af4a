# Start-up of the window application against a minimal Qt Widgets program, and start to first sound.
add_executable(bench_minimal_window ${CMAKE_CURRENT_LIST_DIR}/minimal_window.cpp)
target_link_libraries(bench_minimal_window PRIVATE Qt6::Widgets)
add_executable(bench_application_startup ${CMAKE_CURRENT_LIST_DIR}/bench_application_startup.cpp)
target_include_directories(bench_application_startup PRIVATE ${CMAKE_SOURCE_DIR}/tests/audio ${CMAKE_SOURCE_DIR}/tests/app)
target_link_libraries(bench_application_startup PRIVATE quorvel_store)
target_compile_definitions(bench_application_startup PRIVATE
  QUORVEL_PLAYER_BINARY="$<TARGET_FILE:quorvel-player>"
  MINIMAL_WINDOW_BINARY="$<TARGET_FILE:bench_minimal_window>"
  QUORVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(bench_application_startup quorvel-player bench_minimal_window)
# The window application killed at random moments while it edits a show.
add_executable(bench_killed_while_editing ${CMAKE_CURRENT_LIST_DIR}/bench_killed_while_editing.cpp)
target_include_directories(bench_killed_while_editing PRIVATE ${CMAKE_SOURCE_DIR}/tests/audio ${CMAKE_SOURCE_DIR}/tests/app)
target_link_libraries(bench_killed_while_editing PRIVATE quorvel_store)
target_compile_definitions(bench_killed_while_editing PRIVATE QUORVEL_PLAYER_BINARY="$<TARGET_FILE:quorvel-player>")
add_dependencies(bench_killed_while_editing quorvel-player)
