# runThroughCommandProcessor's test, included by this folder's CMakeLists.txt.
# The command processor it starts is the load-and-execute test's probe, which
# writes the tail it was given to PROBE.OUT.
zarn_test(run_command_processor_test
  ${CMAKE_CURRENT_LIST_DIR}/run_command_processor_test.cpp
  LIBS zarn_dos_services)
add_dependencies(run_command_processor_test exec_probe)
target_compile_definitions(run_command_processor_test PRIVATE
  EXEC_PROBE_DIRECTORY="$<TARGET_FILE_DIR:exec_probe>")
if(TARGET command_com)
  add_dependencies(run_command_processor_test command_com)
endif()
