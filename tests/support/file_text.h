// A file's whole content, byte for byte, for tests that check what a
// program wrote; empty when the file cannot be read (not there yet, say),
// so a test can wait for the text it expects.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
