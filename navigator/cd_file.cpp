/*
 * Keeps the name of a host file from start-up until EXIT writes the current directory into it.
 * takeCdFileSetting has to run first; without a name, writeCdFile does nothing and reports
 * success.
 */
#include "navigator/cd_file.h"

#include <cstring>
#include <string>
#include <string_view>

#include "library/dos/dos_services.h"
#include "library/screen/message_box.h"
#include "platform/dos/drives.h"
#include "platform/dos/environment.h"
#include "platform/dos/host_file.h"

namespace {

constexpr std::string_view kSetting = "ZARN_CD_FILE";

// A host path may be longer than a stored string, so the value is read
// whole from the block.
std::string cdFile;

std::string settingValue() {
  // Entries are zero-terminated and follow each other; an empty one ends the block.
  for (const char* entry = DosEnvironmentBlock(); *entry != '\0'; entry += strlen(entry) + 1) {
    std::string_view text(entry);
    // The '=' test keeps a longer name that merely begins like the setting from matching.
    if (text.size() > kSetting.size() && text.substr(0, kSetting.size()) == kSetting &&
        text[kSetting.size()] == '=')
      return std::string(text.substr(kSetting.size() + 1));
  }
  return {};
}

}  // namespace

void takeCdFileSetting() {
  cdFile = settingValue();
  if (!cdFile.empty())
    DosSetEnvironmentVariable(kSetting, "");
}

bool writeCdFile() {
  if (cdFile.empty())
    return true;
  std::string host = DosHostPath(DirectoryOfDrive(CurrentDriveLetter()).view());
  if (!host.empty() && DosWriteHostFile(cdFile, host) == kDosOk)
    return true;
  ShowError("Cannot write the current directory into ZARN_CD_FILE.");
  return false;
}
