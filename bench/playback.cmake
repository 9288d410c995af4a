# The cue player's timing through the real-time path: trim, fade-out and crossfade ends, and
# command-to-sound latency, with the main thread under a UI-like load.
add_executable(bench_playback_timing ${CMAKE_CURRENT_LIST_DIR}/bench_playback_timing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DefaultOutputOnly.h)
target_include_directories(bench_playback_timing PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(bench_playback_timing PRIVATE quorvel_playback)
