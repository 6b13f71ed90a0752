# ZARN.EXE's commands in a terminal.
zarn_test(commands_e2e_test ${CMAKE_CURRENT_LIST_DIR}/commands_e2e_test.cpp LIBS e2e_harness)
add_dependencies(commands_e2e_test zarn command_com zarninit)
