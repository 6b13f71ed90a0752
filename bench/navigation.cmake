# The navigation screen's benchmarks. Not part of ctest.
add_executable(navigation_pass_bench navigation_pass_bench.cpp)
target_link_libraries(navigation_pass_bench PRIVATE zarn_navigator_core benchmark::benchmark)

# Drives ZARN.EXE (and, for comparison, another navigator) in a terminal.
add_executable(navigation_compare navigation_compare.cpp)
target_link_libraries(navigation_compare PRIVATE e2e_harness)
