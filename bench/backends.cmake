# Underflows of PulseAudio playback at a 10 ms target latency under CPU stress.
add_executable(bench_pulse_underruns ${CMAKE_CURRENT_LIST_DIR}/bench_pulse_underruns.cpp)
target_link_libraries(bench_pulse_underruns PRIVATE quorvel_audio)
