# The engine: GO latency through a real-time paced output, and offline render throughput.
add_executable(bench_engine_go_latency bench_engine_go_latency.cpp ProbeBackend.h SoundProbe.h)
target_link_libraries(bench_engine_go_latency PRIVATE quorvel_audio)
add_executable(bench_engine_throughput bench_engine_throughput.cpp)
target_link_libraries(bench_engine_throughput PRIVATE quorvel_audio)
# GO at the speaker through the terminal player and the sound server, against a minimal client:
# over the PulseAudio protocol and on native PipeWire, both driven by PlayerPipeDriver.
set(GO_DRIVER ${CMAKE_CURRENT_LIST_DIR}/PlayerPipeDriver.h ${CMAKE_CURRENT_LIST_DIR}/SinkMonitor.h
  ${CMAKE_CURRENT_LIST_DIR}/FloorTone.h ${CMAKE_CURRENT_LIST_DIR}/PassSignal.h ${CMAKE_CURRENT_LIST_DIR}/SeamReader.h)
add_executable(bench_go_end_to_end ${CMAKE_CURRENT_LIST_DIR}/bench_go_end_to_end.cpp ${GO_DRIVER}
  ${CMAKE_CURRENT_LIST_DIR}/MonitorCapture.h ${CMAKE_CURRENT_LIST_DIR}/MinimalToneClient.h)
target_link_libraries(bench_go_end_to_end PRIVATE quorvel_audio quorvel_store quorvel_remote_osc Qt6::Network PkgConfig::PULSE)
add_executable(bench_go_pipewire ${CMAKE_CURRENT_LIST_DIR}/bench_go_pipewire.cpp ${GO_DRIVER}
  ${CMAKE_CURRENT_LIST_DIR}/PipeWireMonitorCapture.h ${CMAKE_CURRENT_LIST_DIR}/PipeWireToneClient.h)
target_link_libraries(bench_go_pipewire PRIVATE quorvel_audio quorvel_store quorvel_remote_osc Qt6::Network)
foreach(go_bench bench_go_end_to_end bench_go_pipewire)
  target_compile_definitions(${go_bench} PRIVATE QUORVEL_PLAYER_BINARY="$<TARGET_FILE:quorvel-player>")
  # The cues whose frames say where a seam falls are written with the tests' exact WAV writer.
  target_include_directories(${go_bench} PRIVATE ${CMAKE_SOURCE_DIR}/tests/audio)
  add_dependencies(${go_bench} quorvel-player)
endforeach()
