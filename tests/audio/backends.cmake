# Output backends and the device catalog. The tests that use the sound server skip themselves
# when PULSE_SERVER is unset or does not answer (scripts/test starts one). Those that change the
# server's default sink or its sinks run alone, so that no other test's stream is moved meanwhile.
quorvel_add_test(tst_null_backend SOURCES tst_null_backend.cpp LIBS quorvel_audio)
quorvel_add_test(tst_pulse_audio_backend SOURCES tst_pulse_audio_backend.cpp LIBS quorvel_audio PkgConfig::PULSE)
quorvel_add_test(tst_audio_device_catalog SOURCES tst_audio_device_catalog.cpp LIBS quorvel_audio quorvel_app PkgConfig::PULSE)
# The PipeWire backend's tests skip themselves when no PipeWire server answers.
quorvel_add_test(tst_pipewire_backend SOURCES tst_pipewire_backend.cpp LIBS quorvel_audio quorvel_app PkgConfig::PULSE)
set_tests_properties(tst_pulse_audio_backend tst_audio_device_catalog tst_pipewire_backend PROPERTIES RUN_SERIAL TRUE)
# scripts/test runs the tests labelled so once more against PipeWire, through its pulse server and natively.
set_tests_properties(tst_null_backend tst_pulse_audio_backend tst_audio_device_catalog tst_pipewire_backend
  PROPERTIES LABELS sound-server)
