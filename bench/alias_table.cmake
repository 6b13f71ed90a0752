# Entering a directory of 100,000 files with the session's alias table against
# the same reading named as a fresh session names it. Not part of ctest.
add_executable(alias_table_bench alias_table_bench.cpp)
target_link_libraries(alias_table_bench PRIVATE platform_dos benchmark::benchmark)
