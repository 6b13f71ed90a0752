// The DOS session: one DOS "machine" shared by every program of ours in a
// process tree (drive table, current drive, current directory of each drive,
// conventional memory), kept in one shared memory object.
//
// The first of our programs started from a Unix shell boots the session; our
// programs that it runs attach to it through the inherited descriptor named in
// the environment. Every program calls DosSessionStart before anything else of
// the DOS platform.
#pragma once

#include <cstdint>

struct DosSessionOptions {
  // Paragraphs the program's image takes in conventional memory at start-up.
  uint16_t imageParagraphs = 0;
  // Initialised data copied into the start of the image block (may be null).
  const void* imageData = nullptr;
  uint32_t imageDataBytes = 0;
};

// Boots or attaches; on a broken environment it stops the program with a message.
void DosSessionStart(const DosSessionOptions& options);
// Segment of this program's image block in conventional memory (0 if none).
uint16_t DosProgramSegment();
// True when this process booted the session (it was started from a Unix shell).
bool DosSessionBootedHere();
