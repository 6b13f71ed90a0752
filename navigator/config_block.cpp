/*
 * Builds the shipped configuration at compile time, locates the live copy the running program
 * reads, and answers extension lookups from it. Readers go through config(), which yields the
 * block at the start of the program's segment or, when there is none, a private copy filled from
 * the shipped record. The start folder step writes to that same live block, so later reads of the
 * install directory see the new folder while the shipped record stays constant.
 */
#include "navigator/config_block.h"

#include <cstring>

#include "library/dos/dos_services.h"
#include "library/support/string_utils.h"
#include "platform/dos/environment.h"
#include "platform/dos/memory.h"
#include "platform/dos/session.h"

namespace {

// Builds a counted field at compile time; the literal itself never reaches
// the program file, so the marker's bytes exist only inside the block.
template <int Max, size_t N>
consteval PackedText<Max> packed(const char (&s)[N]) {
  // N counts the literal's closing NUL: " f1" has N = 4, gets a length byte of 3, and its NUL is
  // not copied.
  static_assert(N - 1 <= Max, "text longer than its field");
  PackedText<Max> p{};
  p.length = static_cast<uint8_t>(N - 1);
  for (size_t i = 0; i + 1 < N; ++i)
    p.chars[i] = s[i];
  return p;
}

template <size_t N>
consteval PackedText<78> helpLine(const char (&s)[N]) {
  static_assert(N - 1 == 78, "a help line fills columns 2..79 exactly");
  return packed<78>(s);
}

consteval ConfigBlock shippedValues() {
  ConfigBlock b{};
  b.functionKeyLabels[0] = packed<3>(" f1");
  b.functionKeyLabels[1] = packed<3>(" f2");
  b.functionKeyLabels[2] = packed<3>(" f3");
  b.functionKeyLabels[3] = packed<3>(" f4");
  b.functionKeyLabels[4] = packed<3>(" f5");
  b.functionKeyLabels[5] = packed<3>(" f6");
  b.functionKeyLabels[6] = packed<3>(" f7");
  b.functionKeyLabels[7] = packed<3>(" f8");
  b.functionKeyLabels[8] = packed<3>(" f9");
  b.functionKeyLabels[9] = packed<3>("f10");
  b.configNotice = packed<49>("ZARN configuration: change it with ZARNCUST only.");
  // packed() accepts shorter texts, so this check is what holds the notice to exactly the 49
  // characters of its field.
  static_assert(sizeof("ZARN configuration: change it with ZARNCUST only.") - 1 == 49);
  b.configMarker = packed<10>("<<<INST>>>");
  // The build stamps the field's own file offset into ZARN.EXE after linking.
  b.blockOffset = 0;
  b.installDirectory = packed<65>("C:\\ZARN\\");
  // Letter A is entry 0, so D fills entry 3. Letters not set below, such as F, keep the zero
  // length from b{} and read as empty.
  auto letter = [&b](char c) -> PackedText<78>& { return b.letterCommands[c - 'A']; };
  letter('A') = packed<78>("a:");
  letter('B') = packed<78>("b:");
  letter('C') = packed<78>("c:");
  letter('D') = packed<78>("dir | scro >nul");
  letter('E') = packed<78>("edlin ^B");
  letter('G') = packed<78>("popd");
  letter('H') = packed<78>("ogle ^P\\#read.me ` ogle ^P\\zarn.doc");
  letter('K') = packed<78>("copy ^M ` unmark *.*");
  letter('L') = packed<78>("ogle ^B");
  letter('N') = packed<78>("md ^I ` cd ^J");
  letter('R') = packed<78>("pushd");
  b.helpLines[0] =
      helpLine("<Tab> toggle modes    <A>..<C> select drive   <ENTER> select file or directory");
  b.helpLines[1] =
      helpLine("<Del>ete <Ins> safety  <\\> root <.> go rootward  <*> File Match Pattern  <D>ir");
  b.helpLines[2] =
      helpLine("<E>dlin   <G>o back to dir   <H>elp  <K>opy  <L>ook  <N>ew dir  <R>emember dir");
  b.extensions[0] = packed<3>("BAS");
  b.extensionCommands[0] = packed<75>("basica ^B");
  b.extensions[1] = packed<3>("BAT");
  b.extensionCommands[1] = packed<75>("^B");
  b.extensions[2] = packed<3>("COM");
  b.extensionCommands[2] = packed<75>("^B");
  b.extensions[3] = packed<3>("EXE");
  b.extensionCommands[3] = packed<75>("^B");
  b.fallbackCommand = packed<78>("ogle ^B");
  return b;
}

}  // namespace

constinit const ConfigBlock shippedConfig = shippedValues();

ConfigBlock& config() {
  uint16_t segment = DosProgramSegment();
  if (uint8_t* image = segment == 0 ? nullptr : DosSegmentAddress(segment)) {
    return *reinterpret_cast<ConfigBlock*>(image);
  }
  // Without an image block (a unit test that started no image) the program
  // reads a private copy, made once from the shipped values.
  static ConfigBlock privateCopy;
  static bool copied = false;
  // Copying on the first call only lets changes made through the returned reference last until the
  // program ends.
  if (!copied) {
    std::memcpy(&privateCopy, &shippedConfig, sizeof privateCopy);
    copied = true;
  }
  return privateCopy;
}

FarPointer configMarkerAddress() {
  return FarPointer{DosProgramSegment(), static_cast<uint16_t>(kConfigMarkerOffset)};
}

void takeStartFolderWhenNotInstalled() {
  constexpr std::string_view kProgramFile = "ZARN.EXE";
  ConfigBlock& block = config();
  // The name is appended as it stands, so the directory must end in a backslash: "C:\ZARN\" gives
  // "C:\ZARN\ZARN.EXE".
  if (FileExists((block.installDirectory.text() + kProgramFile).view()))
    return;
  std::string folder = DosProgramDirectory();
  // A folder longer than the field's 65 characters cannot be stored whole, so the configured
  // directory is kept then too.
  if (folder.empty() || folder.size() > sizeof block.installDirectory.chars ||
      !FileExists((LongText(folder) + kProgramFile).view()))
    return;
  block.installDirectory.set(folder);
}

Text<78> commandForExtension(std::string_view fileName) {
  // Only the file name is upper-cased; a table entry written as "bat" therefore matches nothing.
  LongText name = UpperCase(fileName);
  size_t dot = name.view().find('.');
  // The text after the first dot counts: "archive.tar.gz" looks up "TAR.GZ", too long for a
  // three-character entry. A name without a dot looks up the empty extension, which an unused
  // entry matches once it is given a command.
  std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.view().substr(dot + 1);
  const ConfigBlock& block = config();
  for (int i = 0; i < 16; ++i) {
    Text<75> command = block.extensionCommands[i].text();
    if (block.extensions[i].text() == extension && !command.empty())
      return command;
  }
  return block.fallbackCommand.text();
}
