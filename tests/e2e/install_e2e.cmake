# `make install` and `make uninstall` into a scratch root, the installed zarn
# in a terminal. They run make in this build tree, so only in the normal build
# (make would configure the sanitizer tree as a normal one), one at a time.
if(NOT ZARN_SANITIZE)
  add_executable(install_e2e_test ${CMAKE_CURRENT_LIST_DIR}/install_e2e_test.cpp)
  target_link_libraries(install_e2e_test PRIVATE e2e_harness GTest::gtest GTest::gtest_main)
  add_dependencies(install_e2e_test zarn zarninit command_com keys zarncust ogle)
  target_compile_definitions(install_e2e_test PRIVATE
    ZARN_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZARN_BUILD_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(install_e2e_test DISCOVERY_TIMEOUT 60
    PROPERTIES
      RESOURCE_LOCK zarn_build_tree
      TIMEOUT 600)
endif()
