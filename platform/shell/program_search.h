// Finding the program a command names, and the argument words a host
// program gets.
//
// DOS programs come first: NAME.COM, NAME.EXE and NAME.BAT (in that order) in
// the current directory, then in each directory of the DOS PATH; a name with
// a drive or a directory is looked for there only. Then, for a plain name,
// host programs on the host PATH, under the name as typed or in lower case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class ProgramKind { kNone, kDosProgram, kBatchFile, kHostProgram };

struct ProgramMatch {
  ProgramKind kind = ProgramKind::kNone;
  std::string path;  // a DOS path, or for a host program its host path
};

ProgramMatch findProgram(std::string_view name);

// The words of the tail as a host program gets them, each one whole (no
// shell ever sees them): a word that is a drive-qualified or backslash DOS
// path becomes its host path; a plain name of an existing file or directory
// (an alias included) becomes its host name; a word with wildcards becomes
// the host names of the entries it matches, DOS-style, or stays as it is when
// it matches none. Switches ("-x", "/x") and every other word pass as they
// are, in the host's UTF-8.
std::vector<std::string> hostArguments(std::string_view tail);
