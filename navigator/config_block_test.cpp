#include "navigator/config_block.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "navigator/navigator_test_fixture.h"

namespace {

std::string readProgramFile() {
  const char* dist = std::getenv("ZARN_DIST");
  EXPECT_NE(dist, nullptr) << "ZARN_DIST names the distribution folder";
  std::ifstream in(std::string(dist ? dist : ".") + "/ZARN.EXE", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ShippedField {
  int offset;
  int maximum;
  std::string text;
};

std::vector<ShippedField> shippedFields() {
  std::vector<ShippedField> fields;
  const char* labels[] = {" f1", " f2", " f3", " f4", " f5", " f6", " f7", " f8", " f9", "f10"};
  for (int k = 0; k < 10; ++k)
    fields.push_back({4 * k, 3, labels[k]});
  fields.push_back({90, 10, "<<<INST>>>"});
  fields.push_back({109, 65, "C:\\ZARN\\"});
  std::map<char, std::string> letters = {
      {'A', "a:"},
      {'B', "b:"},
      {'C', "c:"},
      {'D', "dir | scro >nul"},
      {'E', "edlin ^B"},
      {'G', "popd"},
      {'H', "ogle ^P\\#read.me ` ogle ^P\\zarn.doc"},
      {'K', "copy ^M ` unmark *.*"},
      {'L', "ogle ^B"},
      {'N', "md ^I ` cd ^J"},
      {'R', "pushd"},
  };
  for (char c = 'A'; c <= 'Z'; ++c)
    fields.push_back({175 + 79 * (c - 'A'), 78, letters[c]});
  fields.push_back(
      {2229, 78, "<Tab> toggle modes    <A>..<C> select drive   <ENTER> select file or directory"});
  fields.push_back(
      {2308, 78,
       "<Del>ete <Ins> safety  <\\> root <.> go rootward  <*> File Match Pattern  <D>ir"});
  fields.push_back(
      {2387, 78, "<E>dlin   <G>o back to dir   <H>elp  <K>opy  <L>ook  <N>ew dir  <R>emember dir"});
  const char* extensions[] = {"BAS", "BAT", "COM", "EXE"};
  const char* commands[] = {"basica ^B", "^B", "^B", "^B"};
  for (int i = 0; i < 16; ++i) {
    fields.push_back({2466 + 4 * i, 3, i < 4 ? extensions[i] : ""});
    fields.push_back({2530 + 76 * i, 75, i < 4 ? commands[i] : ""});
  }
  fields.push_back({3746, 78, "ogle ^B"});
  return fields;
}

TEST(ShippedProgramFile, HoldsTheBlockOnceWithEveryShippedValueAtItsOffset) {
  std::string file = readProgramFile();
  const std::string marker = "\x0A<<<INST>>>";
  size_t found = file.find(marker);
  ASSERT_NE(found, std::string::npos);
  EXPECT_EQ(file.find(marker, found + 1), std::string::npos) << "the marker occurs twice";
  ASSERT_GE(found, 90u);
  const size_t block = found - 90;
  ASSERT_LE(block + 3825, file.size());

  for (const ShippedField& f : shippedFields()) {
    SCOPED_TRACE("field at offset " + std::to_string(f.offset));
    const char* field = file.data() + block + f.offset;
    EXPECT_EQ(static_cast<uint8_t>(field[0]), f.text.size());
    EXPECT_EQ(std::string(field + 1, f.text.size()), f.text);
    EXPECT_EQ(std::string(field + 1 + f.text.size(), f.maximum - f.text.size()),
              std::string(f.maximum - f.text.size(), '\0'));
  }
  EXPECT_EQ(static_cast<uint8_t>(file[block + 40]), 49) << "configNotice fills its field";
  int32_t blockOffset;
  std::memcpy(&blockOffset, file.data() + block + 101, 4);
  EXPECT_EQ(blockOffset, static_cast<int32_t>(found + 11));
}

class ExtensionLookupTest : public NavigatorTest {};
using LiveBlockTest = NavigatorTest;

// The customizer edits the block through the address it is handed, so that
// segment:offset must name the marker's length byte in the live copy.
TEST_F(LiveBlockTest, MarkerAddressNamesTheLiveCopy) {
  FarPointer marker = configMarkerAddress();
  const std::string bytes = std::string("\x0A") + "<<<" + "INST" + ">>>";
  ASSERT_NE(FarAddress(marker), nullptr);
  EXPECT_EQ(FarAddress(marker), reinterpret_cast<uint8_t*>(&config().configMarker));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(FarAddress(marker)), bytes.size()), bytes);
  EXPECT_EQ(marker.offset, 0x5A);  // the block starts the image's first paragraph
}

TEST_F(ExtensionLookupTest, FirstUsableEntryForTheUpperCasedExtensionElseFallback) {
  struct Case {
    const char* name;
    void (*change)(ConfigBlock&);
    std::string command;
  };
  const Case cases[] = {
      {"PROG.EXE", nullptr, "^B"},
      {"NOTES.TXT", nullptr, "ogle ^B"},
      {"a.bas", nullptr, "basica ^B"},
      {"README", nullptr, "ogle ^B"},
      {"ARCHIVE.TAR", nullptr, "ogle ^B"},
      {"README", [](ConfigBlock& b) { b.extensionCommands[4].set("type ^B"); }, "type ^B"},
      {"x.bat", [](ConfigBlock& b) { b.extensions[1].set("bat"); }, "ogle ^B"},
      {"x.bat",
       [](ConfigBlock& b) {
         b.extensionCommands[1].set("");
         b.extensions[7].set("BAT");
         b.extensionCommands[7].set("call ^B");
       },
       "call ^B"},
      // A length byte beyond the field reads as the whole field, never past it.
      {"NOTES.TXT", [](ConfigBlock& b) { b.fallbackCommand.length = 200; },
       "ogle ^B" + std::string(71, '\0')},
  };
  for (const Case& c : cases) {
    config() = shippedConfig;
    if (c.change)
      c.change(config());
    EXPECT_EQ(commandForExtension(c.name).str(), c.command) << c.name;
  }
}

}  // namespace
