// DOS services shared by ZARN and INSTALL: the command processor, the
// environment, the current drive and directory in directory form (C:\WORK\,
// the root C:\), existence tests and file deletion.
#pragma once

#include <cstdint>
#include <string_view>

#include "library/support/text.h"

extern Text<128> CommandProcessorPath;
// The last DOS error of a directory search or program execution (0 = success).
extern uint16_t LastDosError;

// Runs COMSPEC with "/C " and the line; true when it ran and ended with exit
// code 0 (its last command succeeded).
bool RunThroughCommandProcessor(std::string_view commandLine);
void ReadCommandProcessorPath();
LongText GetEnvironment(std::string_view name);
int EnvironmentCount();
LongText EnvironmentString(int n);
// The session's current drive letter, A to Z.
char CurrentDriveLetter();
Text<65> DirectoryOfDrive(char letter);
uint16_t DeleteFile(std::string_view name);
bool IsRootPath(std::string_view path);
bool PathExists(std::string_view path);
bool FileExists(std::string_view path);
bool DirectoryExists(std::string_view path);
