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

# zarn_program(TARGET FILENAME source... LIBS lib...): a program of the
# distribution, written to build/dist/ under its DOS name (ZARN.EXE,
# COMMAND.COM, ...).
function(zarn_program target filename)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${target} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  # Every program is linked whole, C and C++ libraries, curses and libvterm
  # included (ZARN_STATIC picks their archives), as a position-independent
  # executable: no dynamic loader runs, the program only relocates its own
  # pointers at the start (packed, so their list is a few hundred bytes, not
  # 46 KB of entries to read), and a process keeps only the pages of those
  # libraries it touches, not the shared C library's. None of them loads a library at run time or
  # asks the system for user or host names, which a static C library cannot
  # do; keep it so. The sanitizer builds need the shared libraries.
  if(NOT ZARN_SANITIZE AND NOT ZARN_FUZZ AND NOT ZARN_TSAN)
    # The code that runs at the start goes first (start_path.ld), then the
    # rest, then the C library's processor variants (string_variants.ld);
    # the link map is what scripts/start_path/start_path.sh reads.
    target_link_options(${target} PRIVATE -static-pie -Wl,--gc-sections
                        -Wl,-z,pack-relative-relocs
                        -Wl,-T,${CMAKE_SOURCE_DIR}/cmake/start_path.ld
                        -Wl,-T,${CMAKE_SOURCE_DIR}/cmake/string_variants.ld
                        -Wl,-Map,${CMAKE_BINARY_DIR}/maps/${filename}.map)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
                 ${CMAKE_SOURCE_DIR}/cmake/start_path.ld
                 ${CMAKE_SOURCE_DIR}/cmake/string_variants.ld)
    set_target_properties(${target} PROPERTIES ZARN_STATIC ON)
  endif()
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${filename} SUFFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${ZARN_DIST_DIR})
endfunction()
