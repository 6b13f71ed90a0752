# INSTALL's search for the configuration block in a real ZARN.EXE. Not part
# of ctest.
add_executable(config_transfer_bench ${CMAKE_CURRENT_LIST_DIR}/config_transfer_bench.cpp)
target_link_libraries(config_transfer_bench PRIVATE zarn_config benchmark::benchmark)
target_compile_definitions(config_transfer_bench PRIVATE ZARN_DIST_DIR="${ZARN_DIST_DIR}")
add_dependencies(config_transfer_bench zarn)
