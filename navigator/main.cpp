// ZARN, the two-pane file navigator.
#include "navigator/main_loop.h"

int main(int argc, char** argv) {
  startZarn(argc, argv);
  runMainLoop();
}
