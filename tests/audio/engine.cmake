# The mixing core on its own, and the engine rendered offline.
quorvel_add_test(tst_mixcore SOURCES tst_mixcore.cpp LIBS quorvel_mixcore)
quorvel_add_test(tst_audio_engine SOURCES tst_audio_engine.cpp LIBS quorvel_audio)
# Every render above again, with an allocator that aborts inside a render call.
quorvel_add_test(tst_render_allocation_guard SOURCES tst_render_allocation_guard.cpp RenderAllocationGuard.cpp
  LIBS quorvel_audio)
# The render subcommand, checked by reading its WAV file back.
quorvel_add_test(tst_render_command_line SOURCES tst_render_command_line.cpp LIBS quorvel_app)
target_compile_definitions(tst_render_command_line PRIVATE QUORVEL_PLAYER_BINARY="$<TARGET_FILE:quorvel-player>")
add_dependencies(tst_render_command_line quorvel-player)
