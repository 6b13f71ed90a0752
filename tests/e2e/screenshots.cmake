# Pictures of the screens: the renderer, its test, and the program that
# `make screenshots` runs to draw the README's pictures into docs/screens/.
find_package(ZLIB REQUIRED)
set(ZARN_SCREEN_FONT /usr/share/consolefonts/default8x16.psf.gz
    CACHE FILEPATH "8 x 16 PSF console font the screen pictures are drawn with")
add_library(screen_picture STATIC ${CMAKE_CURRENT_LIST_DIR}/screen_picture.cpp)
target_link_libraries(screen_picture PUBLIC e2e_harness PRIVATE PNG::PNG ZLIB::ZLIB)
target_compile_definitions(screen_picture PUBLIC ZARN_SCREEN_FONT="${ZARN_SCREEN_FONT}")

zarn_test(screen_picture_test ${CMAKE_CURRENT_LIST_DIR}/screen_picture_test.cpp
  LIBS screen_picture PNG::PNG)

add_executable(zarn_screenshots ${CMAKE_CURRENT_LIST_DIR}/screenshots.cpp)
target_link_libraries(zarn_screenshots PRIVATE screen_picture)
target_compile_definitions(zarn_screenshots PRIVATE ZARN_DIST_DIR="${ZARN_DIST_DIR}")
add_dependencies(zarn_screenshots zarn zarninit command_com installer reboot zarncust)
