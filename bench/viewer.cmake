# The viewer OGLE against less on a 1 GB file. Not part of ctest.
add_executable(viewer_compare viewer_compare.cpp)
target_link_libraries(viewer_compare PRIVATE e2e_harness)
