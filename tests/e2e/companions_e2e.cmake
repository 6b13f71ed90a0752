# The companion programs started by ZARN's shipped templates.
zarn_test(companions_e2e_test ${CMAKE_CURRENT_LIST_DIR}/companions_e2e_test.cpp LIBS e2e_harness)
add_dependencies(companions_e2e_test zarn command_com zarninit ogle scro edlin)
