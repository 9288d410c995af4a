# The cue player's timing through the real-time path: trim, fade-out and crossfade ends, and
# command-to-sound latency, with the main thread under a UI-like load.
add_executable(bench_playback_timing ${CMAKE_CURRENT_LIST_DIR}/bench_playback_timing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DefaultOutputOnly.h)
target_include_directories(bench_playback_timing PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(bench_playback_timing PRIVATE quorvel_playback)
# The main thread of the player's chain while the sound server is stopped, away and started again.
add_executable(bench_outage_stall ${CMAKE_CURRENT_LIST_DIR}/bench_outage_stall.cpp ${CMAKE_CURRENT_LIST_DIR}/LoopGapWatch.h)
target_include_directories(bench_outage_stall PRIVATE ${CMAKE_SOURCE_DIR}/tests/audio)
target_link_libraries(bench_outage_stall PRIVATE quorvel_playback)
target_compile_definitions(bench_outage_stall PRIVATE QUORVEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
