# The engine: GO latency through a real-time paced output, and offline render throughput.
add_executable(bench_engine_go_latency bench_engine_go_latency.cpp ProbeBackend.h SoundProbe.h)
target_link_libraries(bench_engine_go_latency PRIVATE quorvel_audio)
add_executable(bench_engine_throughput bench_engine_throughput.cpp)
target_link_libraries(bench_engine_throughput PRIVATE quorvel_audio)
