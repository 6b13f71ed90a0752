// DOS's character devices: CON, NUL, PRN, AUX, LPT1-LPT3, COM1-COM4 and
// CLOCK$. A path whose last name is one of them, in any case, with or
// without a trailing colon and with any extension ("NUL:", "nul.txt",
// "C:\WORK\PRN"), names the device and never a host file: opening or
// creating it gives the device, deleting or renaming it is "access denied",
// and a host file named so is shown under an alias (CON~1) instead.
//
// CON is the console: the process's standard input and output. NUL and
// CLOCK$ read nothing and take every write. The printer and serial ports
// (PRN = LPT1, AUX = COM1) write nowhere, as NUL, unless ZARN_DEVICES maps
// them to host files: `NAME=host path` pairs separated by ';', for example
// ZARN_DEVICES="PRN=/home/me/printer.txt;COM2=/dev/ttyUSB0"; a mapped
// device's output is added to the end of its file.
#pragma once

#include <string>
#include <string_view>

enum class DosDevice {
  kNone,
  kCon,
  kNul,
  kClock,
  kLpt1,
  kLpt2,
  kLpt3,
  kCom1,
  kCom2,
  kCom3,
  kCom4,
};

// The device a name (one path component, no directory) names.
DosDevice DosDeviceOfName(std::string_view name);
// The device a DOS path's last name names.
DosDevice DosDeviceOfPath(std::string_view path);
// The host file a printer or serial port is mapped to by ZARN_DEVICES, or
// empty (it writes nowhere); always empty for the other devices.
std::string DosDeviceHostFile(DosDevice device);
