# The terminal ZARN.EXE leaves behind.
zarn_test(terminal_state_e2e_test terminal_state_e2e_test.cpp LIBS e2e_harness)
add_dependencies(terminal_state_e2e_test zarn command_com zarninit)
