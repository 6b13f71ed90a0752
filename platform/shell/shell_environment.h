// The command processor's copy of the DOS environment: NAME=value strings in
// the order DOS keeps them. Names are matched without regard to case; SET
// stores them upper-cased, values as typed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Replaces the copy by the strings of a DOS environment block.
void loadShellEnvironment(const char* block);
// Replaces the copy by the block `source` gives, asked for the first time the
// copy is read or changed: a run that never looks at its environment (a /C of
// an internal command) leaves the block unmade.
void loadShellEnvironmentOnUse(const char* (*source)());
// The value, or empty when the name is not set.
std::string shellVariable(std::string_view name);
bool shellVariableSet(std::string_view name);
// An empty value removes the variable; a new one goes to the end.
void setShellVariable(std::string_view name, std::string_view value);
const std::vector<std::string>& shellEnvironmentStrings();
