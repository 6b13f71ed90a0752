// A file given to INSTALL as ZARN.EXE, and as AUTOEXEC.BAT: the block search
// and transfer, and the line reader that copies AUTOEXEC.BAT behind the new
// PATH line.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "installer/autoexec.h"
#include "installer/text_file.h"
#include "library/config/config_transfer.h"
#include "platform/dos/files.h"
#include "platform/dos/session.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr uint16_t kBlockBytes = 3724;

std::filesystem::path startSession() {
  const std::string root = MakeScratchDirectory("zarn-fuzz-install").string();
  setenv("ZARN_DRIVES", ("C=" + root).c_str(), 1);
  unsetenv("ZARN_SESSION_FD");
  std::filesystem::current_path(root);
  DosSessionStart(DosSessionOptions{});
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path root = startSession();
  std::ofstream(root / "zarn.exe", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  static uint8_t block[kBlockBytes];
  int32_t offset = 0;
  if (readConfigBlock("ZARN.EXE", "<<<INST>>>", block, kBlockBytes, offset) == kDosOk &&
      offset != 0) {
    if (writeConfigBlock("ZARN.EXE", "<<<INST>>>", block, kBlockBytes, offset) != kDosOk ||
        std::filesystem::file_size(root / "zarn.exe") != size)
      std::abort();  // the block lies inside the file: writing it back changes no size
  }
  TextReader reader;
  DosHandle out = 0;
  if (DosOpenFile("ZARN.EXE", DosOpenMode::kRead, &reader.handle) != kDosOk)
    return 0;
  if (DosCreateFile("AUTOEXEC.BAT", 0, &out) == kDosOk) {
    copyBehindPathLine(reader, out);
    DosCloseFile(out);
  }
  DosCloseFile(reader.handle);
  return 0;
}
