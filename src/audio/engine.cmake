# The playback engine: the mixing core (plain C++, its own target), decoder threads, the engine
# with its outputs, the player objects and the offline backend. The output backends add their
# sources to quorvel_audio in backends.cmake.
add_subdirectory(mixcore)

add_library(quorvel_audio STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AudioEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AudioFilePlayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DecodingWarmUp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EngineOutput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OfflineBackend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OfflineOutputStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VoiceDecoder.cpp
)
target_include_directories(quorvel_audio PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(quorvel_audio PUBLIC quorvel_mixcore quorvel_audio_reader Qt6::Core)
