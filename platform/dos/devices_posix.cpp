/*
 * Finds the device by cutting a path to its last component and that to its stem, then looking the
 * stem up in a fixed table. Synonyms such as PRN and LPT1 meet in one enum value, so the mapping
 * step turns that value back into both spellings before it searches the environment, which it
 * reads afresh on each call.
 */
#include "platform/dos/devices.h"
#include "platform/text/ascii.h"
#include "platform/text/split.h"

#include <cstdlib>

namespace {

struct Named {
  std::string_view name;
  DosDevice device;
};
constexpr Named kDevices[] = {
    {"CON", DosDevice::kCon},   {"NUL", DosDevice::kNul},   {"CLOCK$", DosDevice::kClock},
    {"PRN", DosDevice::kLpt1},  {"LPT1", DosDevice::kLpt1}, {"LPT2", DosDevice::kLpt2},
    {"LPT3", DosDevice::kLpt3}, {"AUX", DosDevice::kCom1},  {"COM1", DosDevice::kCom1},
    {"COM2", DosDevice::kCom2}, {"COM3", DosDevice::kCom3}, {"COM4", DosDevice::kCom4},
};

}  // namespace

DosDevice DosDeviceOfName(std::string_view name) {
  if (!name.empty() && name.back() == ':')
    name.remove_suffix(1);
  // Cuts at the first dot, so "nul.tar.gz" gives "nul"; ".txt" gives an empty name, which matches
  // no device.
  name = name.substr(0, name.find('.'));
  for (const Named& d : kDevices)
    if (AsciiEqualIgnoringCase(name, d.name))
      return d.device;
  return DosDevice::kNone;
}

DosDevice DosDeviceOfPath(std::string_view path) {
  size_t cut = path.find_last_of("\\/");
  std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  // A drive before the name ("A:PRN"); "NUL:" itself is no drive.
  if (cut == std::string_view::npos && name.size() > 2 && name[1] == ':')
    name.remove_prefix(2);
  return DosDeviceOfName(name);
}

std::string DosDeviceHostFile(DosDevice device) {
  // An unused second slot stays empty and is skipped below, or a pair such as "=x" would match it.
  std::string_view names[2];
  switch (device) {
    case DosDevice::kLpt1:
      names[0] = "PRN", names[1] = "LPT1";
      break;
    case DosDevice::kCom1:
      names[0] = "AUX", names[1] = "COM1";
      break;
    case DosDevice::kLpt2:
      names[0] = "LPT2";
      break;
    case DosDevice::kLpt3:
      names[0] = "LPT3";
      break;
    case DosDevice::kCom2:
      names[0] = "COM2";
      break;
    case DosDevice::kCom3:
      names[0] = "COM3";
      break;
    case DosDevice::kCom4:
      names[0] = "COM4";
      break;
    default:
      return {};
  }
  const char* map = getenv("ZARN_DEVICES");
  for (std::string_view pair : SplitText(map == nullptr ? "" : map, ";")) {
    // The first '=' splits, so a host path may contain more; "PRN=" is passed over, and the
    // earliest matching pair wins.
    size_t equals = pair.find('=');
    if (equals == std::string_view::npos || equals + 1 == pair.size())
      continue;
    for (std::string_view name : names)
      if (!name.empty() && AsciiEqualIgnoringCase(pair.substr(0, equals), name))
        return std::string(pair.substr(equals + 1));
  }
  return {};
}
