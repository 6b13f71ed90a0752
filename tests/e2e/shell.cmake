# COMMAND.COM as a whole program: run with "/C" through pipes, and at its
# prompt in a pseudo-terminal.
zarn_test(shell_e2e_test ${CMAKE_CURRENT_LIST_DIR}/shell_e2e_test.cpp LIBS e2e_harness)
add_dependencies(shell_e2e_test command_com)
