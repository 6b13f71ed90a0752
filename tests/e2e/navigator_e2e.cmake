# ZARN.EXE in a terminal.
zarn_test(navigator_e2e_test navigator_e2e_test.cpp LIBS e2e_harness)
add_dependencies(navigator_e2e_test zarn command_com zarninit)
zarn_test(screen_cycle_e2e_test screen_cycle_e2e_test.cpp LIBS e2e_harness)
add_dependencies(screen_cycle_e2e_test zarn command_com zarninit)
zarn_test(cd_file_e2e_test cd_file_e2e_test.cpp LIBS e2e_harness)
add_dependencies(cd_file_e2e_test zarn command_com zarninit)
zarn_test(names_e2e_test names_e2e_test.cpp LIBS e2e_harness)
add_dependencies(names_e2e_test zarn command_com zarninit)
