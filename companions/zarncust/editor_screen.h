// The customizer's screen, in the navigator's look: a header row, the framed
// list of every field (name and text, the selected one highlighted), and a
// framed box under it for the selected field: what it is for, its text, notes
// and its length against its maximum. Enter edits the field with the line
// editor within its maximum (Enter or Up/Down keep the text, Esc gives the old
// one back), F2 saves, Esc leaves.
#pragma once

// Runs until the user leaves.
void runEditorScreen();
