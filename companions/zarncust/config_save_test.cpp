/*
 * Saves blocks into made-up program files on a temporary C: and compares the whole file
 * afterwards. A block with filler around it stands for ZARN.EXE, so the comparison shows both that
 * the right bytes change and that their neighbours do not. A refused save must leave the file as
 * it was, say why, and leave no copy in the folder.
 */
#include "companions/zarncust/config_save.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "companions/zarncust/config_target.h"
#include "platform/dos/dos_test_fixture.h"

namespace fs = std::filesystem;

namespace {

// Starts from zeros, so that blocks given the same texts have the same bytes; f becomes the
// command of letter F.
ConfigBlock blockWithMarker(std::string_view f) {
  ConfigBlock b{};
  b.configMarker.set(kConfigMarkerText);
  b.configNotice.set("the file's own notice");
  b.letterCommands[5].set(f);
  b.functionKeyLabels[0].set(" f1");
  return b;
}

std::string bytesOf(const ConfigBlock& b) {
  return std::string(reinterpret_cast<const char*>(&b), sizeof b);
}

class ConfigSave : public DosSessionTest {
 protected:
  void SetUp() override {
    DosSessionTest::SetUp();
    BootOnC();
    MakeDir("c/zarn");
  }
  void writeProgram(const std::string& bytes) {
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its permissions change.
    std::ofstream(Host("c/zarn/zarn.exe"), std::ios::binary) << bytes;
    fs::permissions(Host("c/zarn/zarn.exe"), fs::perms::owner_exec, fs::perm_options::add);
  }
  std::string programBytes() {
    std::ifstream in(Host("c/zarn/zarn.exe"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Only ZARN.EXE is left in the folder: no copy stays behind.
  void expectNoCopy() {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(Host("c/zarn")))
      files += entry.path().filename() == "zarn.exe" ? 0 : 1;
    EXPECT_EQ(files, 0);
  }
};

TEST_F(ConfigSave, TheBlockGoesInAtItsPlaceWithItsPositionAndTheLabels) {
  const std::string head(6000, 'h'), tail(9000, 't');
  writeProgram(head + bytesOf(blockWithMarker("")) + tail);

  ConfigBlock edited = blockWithMarker("echo F-WORKS>f.txt");
  edited.configNotice.set("the customizer's notice, never written");
  edited.functionKeyLabels[0].set("One");
  // 77 is not where the block lies; the save has to put the real position in its place.
  edited.blockOffset = 77;
  ASSERT_EQ(saveConfigInto("C:\\ZARN\\ZARN.EXE", edited), "");

  ConfigBlock expected = blockWithMarker("echo F-WORKS>f.txt");
  expected.functionKeyLabels[0].set("One");
  // blockOffset lies 101 bytes into the block, so the position stored is 6000 + 101 = 6101. The
  // notice expected is the file's own, as it belongs to neither of the two parts written.
  expected.blockOffset = static_cast<int32_t>(head.size() + 101);
  EXPECT_TRUE(programBytes() == head + bytesOf(expected) + tail);
  EXPECT_TRUE((fs::status(Host("c/zarn/zarn.exe")).permissions() & fs::perms::owner_exec) !=
              fs::perms::none)
      << "still a program";
  expectNoCopy();
}

TEST_F(ConfigSave, AFileWithoutExactlyOneMarkerOrThatCannotBeReplacedIsLeftAlone) {
  const std::string block = bytesOf(blockWithMarker(""));
  struct Case {
    const char* name;
    std::string file;
    bool readOnly;
    const char* said;
  };
  // Without its first 60 bytes the block still has its marker, but blockOffset then lies at 101 -
  // 60 = 41, too near the start of the file for the labels. Error 5 is DOS's "access denied".
  const Case cases[] = {
      {"no marker", std::string(5000, 'x'), false, "holds no configuration block"},
      {"two markers", block + std::string(100, 'x') + block, false, "more than one"},
      {"labels outside the file", block.substr(60), false, "no whole configuration block"},
      {"read-only", std::string(200, 'x') + block, true, "DOS error 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeProgram(c.file);
    if (c.readOnly)
      fs::permissions(Host("c/zarn/zarn.exe"), fs::perms::owner_write, fs::perm_options::remove);
    LongText said = saveConfigInto("C:\\ZARN\\ZARN.EXE", blockWithMarker("new"));
    EXPECT_NE(said.view().find(c.said), std::string_view::npos) << said.view();
    EXPECT_TRUE(programBytes() == c.file);
    expectNoCopy();
    // Makes the file writable again, since writeProgram could not open it for the next case
    // otherwise.
    fs::permissions(Host("c/zarn/zarn.exe"), fs::perms::owner_write, fs::perm_options::add);
  }
  // With the file gone, the save must report error 2, "file not found".
  fs::remove(Host("c/zarn/zarn.exe"));
  EXPECT_NE(saveConfigInto("C:\\ZARN\\ZARN.EXE", blockWithMarker("new")).view().find("DOS error 2"),
            std::string_view::npos);
}

}  // namespace
