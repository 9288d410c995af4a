# Whole-file waveform analysis of 60-minute files against FFmpeg decoding them, and cached loads.
add_executable(bench_waveform ${CMAKE_CURRENT_LIST_DIR}/bench_waveform.cpp)
target_link_libraries(bench_waveform PRIVATE quorvel_waveform)
