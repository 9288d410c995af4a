# Painting the trim editor's waveform of a 60-minute file at zoom 8, frame by frame, against a
# plain widget painting the same bars.
add_executable(bench_trim_waveform ${CMAKE_CURRENT_LIST_DIR}/bench_trim_waveform.cpp)
target_link_libraries(bench_trim_waveform PRIVATE quorvel_ui)

# What a trim preview's start costs the main thread, against opening its file there.
add_executable(bench_trim_preview_start ${CMAKE_CURRENT_LIST_DIR}/bench_trim_preview_start.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoopGapWatch.h)
target_link_libraries(bench_trim_preview_start PRIVATE quorvel_playback)
