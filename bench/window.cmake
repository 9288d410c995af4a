# Main-thread CPU of the window application while a cue plays, against the same window idle.
add_executable(bench_window_cpu ${CMAKE_CURRENT_LIST_DIR}/bench_window_cpu.cpp)
target_include_directories(bench_window_cpu PRIVATE ${CMAKE_SOURCE_DIR}/tests/audio)
target_link_libraries(bench_window_cpu PRIVATE quorvel_window_app quorvel_ui Qt6::Widgets)
# A long show in the window application: memory, files, threads, GO times and underflows.
add_executable(bench_show_soak ${CMAKE_CURRENT_LIST_DIR}/bench_show_soak.cpp)
target_include_directories(bench_show_soak PRIVATE ${CMAKE_SOURCE_DIR}/tests/audio)
target_link_libraries(bench_show_soak PRIVATE quorvel_window_app quorvel_ui Qt6::Widgets)
