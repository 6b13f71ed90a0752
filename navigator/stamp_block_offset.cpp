// Build step run after ZARN.EXE is linked: finds the configuration block's
// marker in the program file and writes the file offset of blockOffset (the
// byte behind the marker) into that field, as the shipped file must carry it.
// Fails the build unless the 11-byte marker occurs exactly once.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s ZARN.EXE\n", argv[0]);
    return 2;
  }
  std::vector<char> image;
  {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
      return 1;
    }
    image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string marker = std::string(1, '\x0A') + "<<<" + "INST" + ">>>";
  std::string_view bytes(image.data(), image.size());
  size_t first = bytes.find(marker);
  if (first == std::string_view::npos || bytes.find(marker, first + 1) != std::string_view::npos) {
    std::fprintf(stderr, "%s: the configuration marker must occur exactly once in %s\n", argv[0],
                 argv[1]);
    return 1;
  }
  uint32_t offset = static_cast<uint32_t>(first + marker.size());
  char field[4];
  for (int i = 0; i < 4; ++i)
    field[i] = static_cast<char>((offset >> (8 * i)) & 0xFF);
  std::fstream out(argv[1], std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(offset));
  out.write(field, 4);
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
