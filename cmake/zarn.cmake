include(GoogleTest)

# zarn_test(NAME source... LIBS lib...): a GoogleTest binary run by ctest.
# The sessions tests boot run on drives they make up, where an AUTOEXEC.BAT
# is a test's data, so a boot does not run it unless a test asks for that.
function(zarn_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "ZARN_DIST=${ZARN_DIST_DIR}"
               ENVIRONMENT_MODIFICATION "ZARN_AUTOEXEC=set:0")
endfunction()

# zarn_program(TARGET FILENAME [STATIC] source... LIBS lib...): a program of
# the distribution, written to build/dist/ under its DOS name (ZARN.EXE,
# COMMAND.COM, ...).
function(zarn_program target filename)
  cmake_parse_arguments(ARG "STATIC" "" "LIBS" ${ARGN})
  add_executable(${target} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  # The C++ library's parts a program uses go into it: loading and relocating
  # the whole shared library (and the maths library it pulls in) cost each
  # start more than the program's own set-up, and its touched pages most of
  # a small program's memory. The sanitizer builds need the shared one.
  #
  # STATIC links the whole program, C library included, as a position-
  # independent executable: no dynamic loader runs at all, which halves the
  # start of a program that is started for every command line (COMMAND.COM
  # /C). Only for a program that loads no library at run time and asks the
  # system for no user or host names, which a static C library cannot do.
  if(NOT ZARN_SANITIZE AND NOT ZARN_FUZZ AND NOT ZARN_TSAN)
    if(ARG_STATIC)
      target_link_options(${target} PRIVATE -static-pie)
      set_target_properties(${target} PROPERTIES ZARN_STATIC ON)
    else()
      target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
    endif()
  endif()
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${filename} SUFFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${ZARN_DIST_DIR})
endfunction()
