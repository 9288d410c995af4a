# The audio file reader's open (exact length) against ffprobe on 60-minute files.
add_executable(bench_audio_probe ${CMAKE_CURRENT_LIST_DIR}/bench_audio_probe.cpp)
target_link_libraries(bench_audio_probe PRIVATE quorvel_audio_reader)
