# A session that boots: C:\AUTOEXEC.BAT before the first program.
zarn_test(boot_e2e_test ${CMAKE_CURRENT_LIST_DIR}/boot_e2e_test.cpp LIBS e2e_harness)
add_dependencies(boot_e2e_test zarn command_com zarninit)
