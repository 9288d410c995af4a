# One meter tick against a plain widget's repaint of the same size.
add_executable(bench_meter_tick ${CMAKE_CURRENT_LIST_DIR}/bench_meter_tick.cpp)
target_link_libraries(bench_meter_tick PRIVATE quorvel_ui)
