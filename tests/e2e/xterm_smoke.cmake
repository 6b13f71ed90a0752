# ZARN.EXE in a real xterm, on a virtual X display the test starts itself.
add_test(NAME XtermSmoke
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/xterm_smoke_test.sh ${ZARN_DIST_DIR})
set_tests_properties(XtermSmoke PROPERTIES TIMEOUT 600)
