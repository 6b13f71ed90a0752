# A complete find first / find next listing of a directory of 100,000 files,
# side by side with `ls -lU` of the same directory. Not part of ctest.
add_executable(find_listing_bench find_listing_bench.cpp)
target_link_libraries(find_listing_bench PRIVATE platform_dos benchmark::benchmark)
