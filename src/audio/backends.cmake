# Output backends (PipeWire, PulseAudio, null) and their device catalogs.
target_sources(quorvel_audio PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AudioBackendSelection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AudioDeviceCatalog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NullBackend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NullOutputStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PipeWireBackend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PipeWireContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PipeWireDeviceCatalog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PipeWireOutputStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PulseAudioBackend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PulseAudioOutputStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PulseContext.cpp
)
target_link_libraries(quorvel_audio PRIVATE PkgConfig::PULSE PUBLIC PkgConfig::PIPEWIRE)
