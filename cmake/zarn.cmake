include(GoogleTest)

# zarn_test(NAME source... LIBS lib...): a GoogleTest binary run by ctest.
function(zarn_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ZARN_DIST=${ZARN_DIST_DIR}")
endfunction()

# zarn_program(TARGET FILENAME source... LIBS lib...): a program of the distribution,
# written to build/dist/ under its DOS name (ZARN.EXE, COMMAND.COM, ...).
function(zarn_program target filename)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${target} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${filename} SUFFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${ZARN_DIST_DIR})
endfunction()
