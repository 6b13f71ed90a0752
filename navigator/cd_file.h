// The directory ZARN hands back to the host shell that started it: when the
// setting ZARN_CD_FILE names a host file, EXIT writes the host path of the
// current drive's current directory into it (no newline), so that a shell
// function can change into it. Nothing is written when ZARN ends otherwise.
#pragma once

// Reads ZARN_CD_FILE at start-up and takes it out of the environment, so
// that the programs ZARN runs (another ZARN among them) never write it.
void takeCdFileSetting();
// Writes the file, if one was named; false after telling the user that it
// could not be written.
bool writeCdFile();
