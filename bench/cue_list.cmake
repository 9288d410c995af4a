add_executable(bench_cue_list bench_cue_list.cpp)
target_link_libraries(bench_cue_list PRIVATE quorvel_ui quorvel_audio)
target_include_directories(bench_cue_list PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
