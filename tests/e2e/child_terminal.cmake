# The child terminal end to end: a parent that runs one command through
# DosExec, driven in the harness's pseudo-terminal.
add_executable(exec_driver ${CMAKE_CURRENT_LIST_DIR}/exec_driver.cpp)
target_link_libraries(exec_driver PRIVATE platform_dos platform_console)

zarn_test(child_terminal_e2e_test ${CMAKE_CURRENT_LIST_DIR}/child_terminal_e2e_test.cpp
  LIBS e2e_harness)
add_dependencies(child_terminal_e2e_test exec_driver)
target_compile_definitions(child_terminal_e2e_test PRIVATE
  EXEC_DRIVER="$<TARGET_FILE:exec_driver>")
if(TARGET command_com)
  add_dependencies(child_terminal_e2e_test command_com)
endif()
