// DOS error codes returned by every service of the DOS platform (0 = success).
// Critical errors (drive not ready, write-protected media) come back as
// kCriticalErrorBase plus the critical-error number; nothing ever prompts.
#pragma once

#include <cstdint>

using DosError = uint16_t;

constexpr DosError kDosOk = 0;
constexpr DosError kDosInvalidFunction = 1;
constexpr DosError kDosFileNotFound = 2;
constexpr DosError kDosPathNotFound = 3;
constexpr DosError kDosTooManyOpenFiles = 4;
constexpr DosError kDosAccessDenied = 5;
constexpr DosError kDosInvalidHandle = 6;
constexpr DosError kDosArenaTrashed = 7;
constexpr DosError kDosNotEnoughMemory = 8;
constexpr DosError kDosInvalidBlock = 9;
constexpr DosError kDosInvalidEnvironment = 10;
constexpr DosError kDosInvalidFormat = 11;
constexpr DosError kDosInvalidAccess = 12;
constexpr DosError kDosInvalidDrive = 15;
constexpr DosError kDosCurrentDirectory = 16;
constexpr DosError kDosNotSameDevice = 17;
constexpr DosError kDosNoMoreFiles = 18;
// The disk is full (no DOS 3 code; the extended error of later DOS).
constexpr DosError kDosDiskFull = 39;
constexpr DosError kDosFileExists = 80;

constexpr DosError kCriticalErrorBase = 150;
constexpr DosError kCriticalWriteProtect = kCriticalErrorBase + 0;
constexpr DosError kCriticalDriveNotReady = kCriticalErrorBase + 2;
constexpr DosError kCriticalGeneralFailure = kCriticalErrorBase + 12;
