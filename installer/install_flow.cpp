#include "installer/install_flow.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "installer/autoexec.h"
#include "installer/chooser.h"
#include "installer/fatal_error.h"
#include "installer/text_file.h"
#include "library/config/config_transfer.h"
#include "library/dos/dos_services.h"
#include "library/screen/text_windows.h"
#include "library/support/string_utils.h"
#include "platform/console/console.h"
#include "platform/console/crt.h"
#include "platform/console/pc_key_codes.h"
#include "platform/dos/disk.h"
#include "platform/dos/drives.h"
#include "platform/dos/files.h"
#include "platform/dos/find.h"

namespace {

constexpr uint16_t kMostSearchPathEntries = 23;
constexpr const char* kChooserTitle =
    "Choose a subdirectory for the installation, or press <Esc> to abort.";

template <int Max, size_t N>
constexpr PackedText<Max> packed(const char (&s)[N]) {
  static_assert(N - 1 <= Max);
  PackedText<Max> t{};
  t.length = static_cast<uint8_t>(N - 1);
  for (size_t i = 0; i + 1 < N; ++i)
    t.chars[i] = s[i];
  return t;
}

constexpr ConfigBlock makeInstallerBlock() {
  ConfigBlock b{};
  b.configNotice = packed<49>("INSTALL's copy of the navigator's configuration.");
  b.configMarker = packed<10>("<<<INST>>>");
  return b;
}

// "C:" for the current drive.
LongText currentDriveText() {
  char drive[2] = {CurrentDriveLetter(), ':'};
  return LongText(std::string_view(drive, 2));
}

void endAfterKey(int exitCode) {
  ReadKeyPair();
  CrtClearScreen();
  ConsoleStop();
  std::exit(exitCode);
}

void abortAtUsersRequest() {
  CrtClearScreen();
  CrtWriteLine("INSTALL aborted at your request.");
  CrtWriteLine("");
  CrtWriteLine("Press any key to exit.");
  endAfterKey(0);
}

void takeSearchPath() {
  LongText path = GetEnvironment("PATH");
  while (!path.empty() && ListCount(installer.candidateList) < kMostSearchPathEntries) {
    LongText entry = NextToken(CharSet{';'}, path);
    ListAppend(installer.candidateList, entry.view());
  }
  installer.searchPathEntries = ListCount(installer.candidateList);
}

void chooseInstallationDirectory() {
  takeSearchPath();
  if (ListContains(installer.candidateList, installer.defaultDirectory.view())) {
    installer.defaultOnPath = true;
  } else {
    ListAppend(installer.candidateList, "");
    ListAppend(installer.candidateList, installer.defaultDirectory.view());
  }
  if (ListCount(installer.candidateList) == 1) {
    installer.chosenIndex = 1;
    return;
  }
  installer.chosenIndex = 0;
  chooseFromList(installer.chosenIndex, 1, installer.candidateList, 1, 1, "\xDA", kChooserTitle,
                 CharSet{kCharEnter, kCharEsc}, CharSet{}, false, installer.chooserKey,
                 ReadKeyPair);
  if (installer.chooserKey.code == kCharEsc)
    abortAtUsersRequest();
  CrtClearScreen();
}

// The backup must hold what AUTOEXEC.BAT holds before AUTOEXEC.BAT may go:
// a stale or read-only AUTOEXEC.BAK that COPY could not replace would
// otherwise stand in for the user's file.
DosError compareFiles(std::string_view a, std::string_view b) {
  std::array<DosHandle, 2> handles{};
  if (DosError e = DosOpenFile(a, DosOpenMode::kRead, &handles[0]))
    return e;
  DosError e = DosOpenFile(b, DosOpenMode::kRead, &handles[1]);
  if (e != kDosOk) {
    DosCloseFile(handles[0]);
    return e;
  }
  std::array<std::array<uint8_t, 512>, 2> chunks{};
  for (;;) {
    std::array<uint16_t, 2> done{};
    for (int i = 0; i < 2 && e == kDosOk; ++i)
      e = DosReadFile(handles[i], chunks[i].data(), chunks[i].size(), &done[i]);
    if (e != kDosOk)
      break;
    if (done[0] != done[1] ||
        !std::equal(chunks[0].begin(), chunks[0].begin() + done[0], chunks[1].begin())) {
      e = kWriteError;
      break;
    }
    if (done[0] == 0)
      break;
  }
  DosError closedA = DosCloseFile(handles[0]);
  DosError closedB = DosCloseFile(handles[1]);
  return e != kDosOk ? e : closedA != kDosOk ? closedA : closedB;
}

void backUpAutoexec(TextReader& backup) {
  // COPY puts AUTOEXEC.BAK in place whole or not at all.
  RunThroughCommandProcessor("COPY AUTOEXEC.BAT AUTOEXEC.BAK >NUL");
  // A backup that differs or was never made (COPY failed, or no command
  // processor ran it) is one failure to the user; other DOS errors keep
  // their own code and meaning.
  DosError e = compareFiles("AUTOEXEC.BAT", "AUTOEXEC.BAK");
  if (e == kWriteError || e == kDosFileNotFound)
    fatalError(kWriteError, "AUTOEXEC.BAK could not be made, AUTOEXEC.BAT is unchanged");
  check(e);
  check(DosOpenFile("AUTOEXEC.BAK", DosOpenMode::kRead, &backup.handle));
}

// The new AUTOEXEC.BAT is written under a temporary name and only then takes
// the old one's place: a full disk or a write fault leaves the old file whole.
struct NewAutoexec {
  std::string path;
  DosHandle handle = 0;
};

void checkAutoexec(DosError e, const NewAutoexec& file) {
  if (e == kDosOk)
    return;
  DosCloseFile(file.handle);
  DosDeleteFile(file.path);
  fatalError(e);
}

void writePathLine(const NewAutoexec& autoexec) {
  checkAutoexec(writeText(autoexec.handle, "PATH="), autoexec);
  for (uint16_t i = 1; i <= installer.searchPathEntries; ++i) {
    LongText entry = ListGet(installer.candidateList, i);
    if (!entry.empty())
      checkAutoexec(writeText(autoexec.handle, (entry + ";").view()), autoexec);
  }
  uint16_t count = ListCount(installer.candidateList);
  if (!installer.defaultOnPath && installer.chosenIndex == count)
    checkAutoexec(
        writeText(autoexec.handle, (ListGet(installer.candidateList, count) + ";").view()),
        autoexec);
  checkAutoexec(writeText(autoexec.handle, "\r\n"), autoexec);
}

void rewriteAutoexec() {
  TextReader backup;
  if (installer.autoexecExists)
    backUpAutoexec(backup);
  NewAutoexec autoexec;
  check(DosCreateTempFile("\\", &autoexec.path, &autoexec.handle));
  writePathLine(autoexec);
  if (installer.autoexecExists) {
    checkAutoexec(copyBehindPathLine(backup, autoexec.handle), autoexec);
    checkAutoexec(DosCloseFile(backup.handle), autoexec);
  }
  CrtClearScreen();
  DosError closed = DosCloseFile(autoexec.handle);
  if (closed == kDosOk)
    closed = DosReplaceFile(autoexec.path, "AUTOEXEC.BAT");
  if (closed != kDosOk) {
    DosDeleteFile(autoexec.path);
    fatalError(closed);
  }
}

// COPY A:*.* reports its failures only on the screen: every file of the
// diskette must now be here at its full size, or nothing after this may run
// (a cut-short ZARN.EXE would crash, and AUTOEXEC.BAT would point at it).
void checkTheCopy() {
  DosFindRecord source{};
  for (DosError e = DosFindFirst("A:*.*", kFindDetails, &source); e == kDosOk;
       e = DosFindNext(&source)) {
    DosFindRecord copied{};
    if (DosFindFirst(source.name, kFindDetails, &copied) == kDosOk && copied.size == source.size)
      continue;
    uint64_t freeBytes = 0;
    bool full = DosGetDiskFree(0, &freeBytes) == kDosOk && freeBytes < source.size;
    std::string why = full ? "disk full" : "write fault";
    fatalError(full ? kDosDiskFull : kWriteError,
               why + " while copying " + std::string(source.name));
  }
}

void enterInstallationDirectory(std::string_view directory) {
  // A search-path entry may end in a backslash (C:\UTIL\), which a directory
  // search does not find: the directory would seem missing and making it
  // would fail although it is there.
  std::string_view withoutBackslash = directory;
  if (!IsRootPath(directory) && directory.ends_with('\\'))
    withoutBackslash.remove_suffix(1);
  if (!DirectoryExists(withoutBackslash))
    check(DosMakeDirectory(withoutBackslash));
  // An empty entry (the blank row) means the root, where INSTALL stands already.
  if (directory.empty())
    return;
  check(DosChangeDirectory(directory));
  if (directory.size() >= 2 && directory[1] == ':') {
    uint8_t drive = static_cast<uint8_t>(UpperCase(directory.substr(0, 1)).at(1) - 'A');
    DosSelectDrive(drive);
    if (DosGetCurrentDrive() != drive)
      fatalError(kDosInvalidDrive);
  }
}

void transferConfiguration(std::string_view directory) {
  uint8_t* block = reinterpret_cast<uint8_t*>(&installerBlock) + offsetof(ConfigBlock, blockOffset);
  int32_t offset = 0;
  check(readConfigBlock("ZARN.EXE", installerBlock.configMarker.text().view(), block,
                        kConfigTransferBytes, offset));
  installerBlock.blockOffset = offset;
  // Writing at offset 0 would overwrite the start of the program file.
  if (offset == 0)
    fatalError(kNoConfigBlock);
  Text<65> installDirectory = ReplaceAll("\\\\", "\\", (LongText(directory) + "\\").view());
  if (!Occurs(":", installDirectory.view()))
    installDirectory = currentDriveText() + installDirectory;
  installerBlock.installDirectory.set(installDirectory.view());
  check(writeConfigBlock("ZARN.EXE", installerBlock.configMarker.text().view(), block,
                         kConfigTransferBytes, installerBlock.blockOffset));
}

// The folder of the command processor, in directory form without the final
// backslash except at a root (D:\COMMAND.COM gives D:\).
LongText folderOf(std::string_view program) {
  int last = LastPos("\\", program);
  if (last == 0)
    return LongText();
  LongText folder(program.substr(0, last));
  if (folder.length() > 1 && !IsRootPath(folder.view()))
    folder.truncate(folder.length() - 1);
  return folder;
}

void mapDistributionFolder() {
  if (DosDriveMapped('A'))
    return;
  LongText folder = folderOf(CommandProcessorPath.view());
  installer.diskIsDistributionFolder =
      !folder.empty() && DosSubstDrive('A', folder.view()) == kDosOk;
}

void waitForDisketteRemoval() {
  if (installer.diskIsDistributionFolder)
    return;
  // The key is the user's word that the diskette is out; the platform then
  // ejects it, so the prompt ends after one key as it did on a real drive.
  while (diskPresent('A')) {
    CrtClearScreen();
    CrtWriteLine("Remove diskette from drive A: and leave door open.");
    CrtWriteLine("");
    CrtWriteLine("Press any key to continue.");
    ReadKeyPair();
    DosEjectDisk(0);
  }
}

}  // namespace

InstallerState installer;
constinit ConfigBlock installerBlock = makeInstallerBlock();

bool diskPresent(char driveLetter) {
  static std::array<uint8_t, 4096> sector;
  uint8_t drive = static_cast<uint8_t>(UpperCase(std::string_view(&driveLetter, 1)).at(1) - 'A');
  return DosAbsoluteDiskRead(drive, 0, 1, sector.data()) == kDosOk;
}

int runInstaller() {
  mapDistributionFolder();
  CrtClearScreen();
  installer.defaultDirectory = currentDriveText() + "\\ZARN";
  installer.autoexecExists = FileExists("\\AUTOEXEC.BAT");
  installer.defaultOnPath = false;
  ListCreate(installer.candidateList, 10);
  if (installer.autoexecExists) {
    chooseInstallationDirectory();
  } else {
    installer.chosenIndex = 1;
    ListAppend(installer.candidateList, installer.defaultDirectory.view());
  }
  check(DosChangeDirectory("\\"));
  uint8_t autoexecDrive = DosGetCurrentDrive();
  LongText directory = ListGet(installer.candidateList, installer.chosenIndex);
  enterInstallationDirectory(directory.view());
  RunThroughCommandProcessor("COPY A:*.*");
  checkTheCopy();
  transferConfiguration(directory.view());
  // AUTOEXEC.BAT names the installation directory only once the product is
  // there, complete and configured.
  DosSelectDrive(autoexecDrive);
  check(DosChangeDirectory("\\"));
  rewriteAutoexec();
  enterInstallationDirectory(directory.view());
  waitForDisketteRemoval();
  RunThroughCommandProcessor("REBOOT");
  return 0;
}
