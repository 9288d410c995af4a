# The include check of the window areas, run on copies of src/ui with an include planted.
quorvel_add_test(tst_ui_floors SOURCES tst_ui_floors.cpp LIBS Qt6::Core)
target_compile_definitions(tst_ui_floors PRIVATE QUORVEL_UI_SOURCE_DIR="${CMAKE_SOURCE_DIR}/src/ui"
                           QUORVEL_CMAKE_COMMAND="${CMAKE_COMMAND}")
