# ZARNCUST.EXE started by ZARN.EXE in a terminal.
zarn_test(customizer_e2e_test ${CMAKE_CURRENT_LIST_DIR}/customizer_e2e_test.cpp LIBS e2e_harness)
add_dependencies(customizer_e2e_test zarn zarncust command_com zarninit)
