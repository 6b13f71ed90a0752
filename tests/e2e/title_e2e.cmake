# ZARNINIT.EXE in a terminal, alone and at ZARN's start.
zarn_test(title_e2e_test ${CMAKE_CURRENT_LIST_DIR}/title_e2e_test.cpp LIBS e2e_harness)
add_dependencies(title_e2e_test zarninit zarn command_com)
# Not a test: draws a program's screen as a PNG (see its header).
add_executable(screen_png ${CMAKE_CURRENT_LIST_DIR}/screen_png.cpp)
target_link_libraries(screen_png PRIVATE e2e_harness PNG::PNG ZLIB::ZLIB)
