# Start-up time and memory of whole programs against their peers.
add_executable(startup_compare startup_compare.cpp)
target_link_libraries(startup_compare PRIVATE e2e_harness)
