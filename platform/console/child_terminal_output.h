// Inside the console: the child terminal's output side. The child's output
// goes through libvterm's state layer into video memory, with the repairs
// libvterm needs: a DECSET or DECRST of several modes is handed over one mode
// at a time, a full reset first puts the primary screen back, and the modes
// that change what the terminal sends (bracketed paste, keypad, mouse) are
// kept in the record. An application program command ("ESC _" .. "ESC \")
// carrying a picture (picture.h) shows it over the cells it covers until the
// child writes one of them; any other command is dropped.
#pragma once

// Starts the output side on the record's fresh, reset terminal state: the
// screen is video memory as it stands, the cursor the BIOS cursor.
void ChildTerminalOutputBegin();
// Ends it: a sequence still held is handed on, the child's picture goes, an
// alternate screen the child did not leave is put back with the cursor it
// had, and the parent's cursor shape comes back.
void ChildTerminalOutputEnd();
// Forgets the child's modes that change what the terminal sends.
void ChildTerminalForgetInputModes();
