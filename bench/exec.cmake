# Load and execute: COMMAND.COM /C ver beside sh -c true.
add_executable(exec_bench exec_bench.cpp)
target_link_libraries(exec_bench PRIVATE platform_dos benchmark::benchmark)
target_compile_definitions(exec_bench PRIVATE ZARN_DIST_DIR="${ZARN_DIST_DIR}")
if(TARGET command_com)
  add_dependencies(exec_bench command_com)
endif()
