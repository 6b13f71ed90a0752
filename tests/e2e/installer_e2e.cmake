# INSTALL.EXE in a terminal.
zarn_test(installer_e2e_test ${CMAKE_CURRENT_LIST_DIR}/installer_e2e_test.cpp LIBS e2e_harness)
add_dependencies(installer_e2e_test installer reboot zarn command_com)
