# Faults from outside on whole programs: full disks, read-only targets,
# unreachable start directories, killed processes, a damaged session.
zarn_test(faults_e2e_test ${CMAKE_CURRENT_LIST_DIR}/faults_e2e_test.cpp LIBS e2e_harness platform_dos)
add_dependencies(faults_e2e_test command_com installer reboot zarn zarninit)
