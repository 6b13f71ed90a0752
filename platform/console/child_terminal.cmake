# The child terminal, included by this folder's CMakeLists.txt.
target_sources(platform_console PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/child_terminal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/child_terminal_posix.cpp)
target_link_libraries(platform_console PUBLIC PkgConfig::VTERM util)

zarn_test(child_terminal_test
  ${CMAKE_CURRENT_LIST_DIR}/child_terminal_test.cpp
  LIBS platform_console)
