// DOS services shared by ZARN and INSTALL: the command processor, the
// environment, the current drive and directory in directory form (C:\WORK\,
// the root C:\), existence tests and file deletion.
#pragma once

#include <cstdint>
#include <string_view>

#include "library/support/text.h"

extern Text<128> commandProcessorPath;
// The last DOS error of a directory search or program execution (0 = success).
extern uint16_t lastDosError;

// Runs COMSPEC with "/C " and the line; true when it ran and ended with exit
// code 0 (its last command succeeded).
bool runThroughCommandProcessor(std::string_view commandLine);
void readCommandProcessorPath();
LongText getEnvironment(std::string_view name);
int environmentCount();
LongText environmentString(int n);
char currentDriveLetter();
Text<65> directoryOfDrive(char letter);
uint16_t deleteFile(std::string_view name);
bool isRootPath(std::string_view path);
bool pathExists(std::string_view path);
bool fileExists(std::string_view path);
bool directoryExists(std::string_view path);
