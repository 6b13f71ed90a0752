# Load and execute, included by this folder's CMakeLists.txt.
target_sources(platform_dos PRIVATE ${CMAKE_CURRENT_LIST_DIR}/exec_posix.cpp)
target_link_libraries(platform_dos PUBLIC platform_console)

# The child the tests run: reports its arguments, tail, directory and open
# descriptors, then exits with the code its first argument names.
add_executable(exec_probe ${CMAKE_CURRENT_LIST_DIR}/exec_probe_posix.cpp)
target_link_libraries(exec_probe PRIVATE platform_dos)
set_target_properties(exec_probe PROPERTIES OUTPUT_NAME PROBE.EXE SUFFIX ""
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/exec_probe)

zarn_test(exec_test ${CMAKE_CURRENT_LIST_DIR}/exec_test_posix.cpp LIBS platform_dos)
add_dependencies(exec_test exec_probe)
target_compile_definitions(exec_test PRIVATE
  EXEC_PROBE_DIRECTORY="${CMAKE_CURRENT_BINARY_DIR}/exec_probe")
