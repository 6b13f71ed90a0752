/*
 * Draws the field list and the box for the selected field, and turns keys into moves, edits and
 * saves. All state lives in the shared customizer: the drawing functions read it, while select,
 * store and save change it and redraw what depends on it. runEditorScreen passes each key to act,
 * which looks it up in kKeys and ends the loop when the bound action returns true. An edit goes
 * through editSelected, which runs the line editor on a separate text and stores the result once
 * it is accepted.
 */
#include "companions/zarncust/editor_screen.h"

#include <string>

#include "companions/zarncust/config_fields.h"
#include "companions/zarncust/config_save.h"
#include "companions/zarncust/customizer.h"
#include "library/screen/line_editor.h"
#include "library/screen/message_box.h"
#include "library/screen/text_windows.h"
#include "platform/console/crt.h"
#include "platform/console/pc_key_codes.h"

namespace {

constexpr uint8_t kTextAttr = 0x07;
constexpr uint8_t kSelectedAttr = 0x70;
constexpr uint8_t kStatusAttr = 0x09;
constexpr uint8_t kWarningAttr = 0x0C;
constexpr std::string_view kSingleLine = "\xDA";

constexpr uint8_t kListTop = 3;
// The list's frame spans rows 2 to 20, which leaves rows 3 to 19 inside it.
constexpr int kListRows = 17;
constexpr uint8_t kNameColumn = 2;
constexpr uint8_t kValueColumn = 18;
constexpr int kValueWidth = 80 - kValueColumn;
constexpr uint8_t kPurposeRow = 22;
constexpr uint8_t kFieldRow = 23;
constexpr uint8_t kNoteRow = 24;
constexpr int kHelpLineLength = 78;

constexpr std::string_view kPlaceholders =
    "^B item  ^P install dir  ^I ask  ^J last answer  ^M each mark  ` then";

const ConfigField& selectedField() {
  return configField(customizer.selected);
}

// Cuts or fills to exactly the given width, so a shorter text overwrites what stood there and the
// highlight covers the full column.
std::string padded(std::string_view s, size_t width) {
  std::string out(s.substr(0, width));
  out.resize(width, ' ');
  return out;
}

void drawHeader() {
  ClearBox(1, 1, 80, 1);
  LongText title("ZARNCUST: ");
  if (customizer.live != nullptr)
    title += LongText("ZARN's configuration in memory at ") + customizer.liveAddress;
  else
    title += LongText("configuration in ") + customizer.file;
  // Cut at column 62 to keep clear of the notice at column 64, whose 17 characters end at column
  // 80.
  WriteAt(1, 1, kTextAttr, title.view().substr(0, 62));
  if (customizer.unsaved)
    WriteAt(64, 1, kStatusAttr, "Changes not saved");
}

void drawListRow(int row) {
  int index = customizer.top + row;
  uint8_t y = static_cast<uint8_t>(kListTop + row);
  if (index >= kConfigFieldCount) {
    ClearBox(2, y, 79, y);
    return;
  }
  const ConfigField& field = configField(index);
  uint8_t attr = index == customizer.selected ? kSelectedAttr : kTextAttr;
  std::string value(fieldText(customizer.edited, field).view());
  // A value longer than 62 characters shows its first 61 and a mark in the last column, so the cut
  // is visible.
  if (value.size() > kValueWidth)
    value = value.substr(0, kValueWidth - 1) + '\xAF';
  WriteAt(kNameColumn, y, attr, padded(field.name.view(), kValueColumn - kNameColumn));
  WriteAt(kValueColumn, y, attr, padded(value, kValueWidth));
}

void drawList() {
  DrawFrame(1, 2, 80, 20, kSingleLine, kFrameAttr, "Configuration");
  for (int row = 0; row < kListRows; ++row)
    drawListRow(row);
}

// The note row: what to mind about the text, and its length.
void drawNote(const ConfigField& field, std::string_view text) {
  ClearBox(2, kNoteRow, 79, kNoteRow);
  if (field.kind == FieldKind::kHelpLine && text.size() != kHelpLineLength)
    WriteAt(
        2, kNoteRow, kWarningAttr,
        "This line has " + std::to_string(text.size()) + " characters; the KEY box expects 78.");
  else if (field.kind == FieldKind::kTemplate)
    WriteAt(2, kNoteRow, kTextAttr, kPlaceholders);
  // Right-aligned to end at column 79, just inside the frame: "77/78" has five characters and
  // starts at column 75.
  std::string length = std::to_string(text.size()) + "/" + std::to_string(field.maxLength);
  WriteAt(static_cast<uint8_t>(80 - length.size()), kNoteRow, kTextAttr, length);
}

void drawField() {
  const ConfigField& field = selectedField();
  DrawFrame(1, 21, 80, 25, kSingleLine, kFrameAttr, field.name.view());
  ClearBox(2, 22, 79, 24);
  WriteAt(2, kPurposeRow, kTextAttr, field.purpose.view());
  // Taken from the edited copy, so calling this after an abandoned edit brings the old text back
  // on screen.
  Text<78> text = fieldText(customizer.edited, field);
  WriteAt(2, kFieldRow, kTextAttr, text.view());
  drawNote(field, text.view());
  WriteAt(3, 25, kFrameAttr, " <Enter> edit  <F2> save into ZARN.EXE  <Esc> leave ");
}

void drawScreen() {
  drawHeader();
  drawList();
  drawField();
}

// Accepts an index outside the list and clamps it, which the page, Home and End moves rely on. The
// list then scrolls just far enough to show the field: with top at 0, index 20 gives top 4, and
// the field stands in the last of the 17 rows.
void select(int index) {
  if (index < 0)
    index = 0;
  if (index >= kConfigFieldCount)
    index = kConfigFieldCount - 1;
  customizer.selected = index;
  if (index < customizer.top)
    customizer.top = index;
  if (index >= customizer.top + kListRows)
    customizer.top = index - kListRows + 1;
  drawList();
  drawField();
}

// The line editor's key source: the note follows the text as it is edited.
KeyPair readEditKey() {
  // Runs before each key is read, so the note and length describe the text as the previous key
  // left it.
  drawNote(configField(customizer.editingField), customizer.editText.view());
  return ReadKeyPair();
}

void store(const ConfigField& field, std::string_view text) {
  // An unchanged text must not set unsaved, or leaving would ask about changes that do not exist.
  if (fieldText(customizer.edited, field) == text)
    return;
  setFieldText(customizer.edited, field, text);
  // The live block gets the same text as the copy, so the two stay in step while a save can work
  // from the copy alone.
  if (customizer.live != nullptr)
    setFieldText(*customizer.live, field, text);
  customizer.unsaved = true;
  drawHeader();
}

void editSelected() {
  const ConfigField& field = selectedField();
  // readEditKey takes no arguments and finds the field through this index and the text through
  // editText, so both must be set before EditLine runs.
  customizer.editingField = customizer.selected;
  customizer.editText = fieldText(customizer.edited, field);
  KeyPair exitKey;
  ShowCursor();
  EditLine(customizer.editText, exitKey,
           {.acceptChars = CharSet{{0x20, 0x7E}, {0x80, 0xFE}},
            .exitChars = CharSet{kCharEnter, kCharEsc},
            .exitScans = CharSet{kScanUp, kScanDown},
            .column = 2,
            .row = kFieldRow,
            .startPos = kHelpLineLength + 1,
            .width = field.maxLength,
            .editAttr = kSelectedAttr,
            .doneAttr = kTextAttr,
            .readKey = readEditKey});
  HideCursor();
  customizer.editingField = -1;
  // Nothing was stored yet, so dropping the edit takes no more than a redraw.
  if (exitKey.code == kCharEsc) {
    drawField();
    return;
  }
  Text<78> text = customizer.editText;
  // The text has to be normalised before store compares it with the old one. A failure leaves the
  // field as it was.
  if (!normaliseFieldText(field, text)) {
    ShowError("An install directory ends in \\, and 65 characters leave no room for it.");
    drawField();
    return;
  }
  store(field, text.view());
  // Up and Down count as such just with code 0, as in kKeys. Any other exit selects the same field
  // again, which redraws the list and the box with the new text.
  if (exitKey.code == 0 && exitKey.scan == kScanUp)
    select(customizer.selected - 1);
  else if (exitKey.code == 0 && exitKey.scan == kScanDown)
    select(customizer.selected + 1);
  else
    select(customizer.selected);
}

void save() {
  LongText target = saveTarget();
  LongText fault = saveConfigInto(target.view(), customizer.edited);
  if (!fault.empty()) {
    ShowError(fault.view().substr(0, 78));
    return;
  }
  // Cleared after the fault check, so a failed save keeps the notice and the question on leaving.
  customizer.unsaved = false;
  drawHeader();
  ShowMessage((LongText("Saved into ") + target).view().substr(0, 78));
}

bool mayLeave() {
  return !customizer.unsaved || AskYesNo("Leave without saving the changes into ZARN.EXE?");
}

// A key's action; true when the customizer is to end.
using KeyAction = bool (*)();

struct KeyBinding {
  uint8_t code;
  uint8_t scan;  // for an extended key (code 0)
  KeyAction action;
};

// The step is a template parameter so that each move is a plain function that fits KeyAction.
template <int Step>
bool move() {
  select(customizer.selected + Step);
  return false;
}

// Home and End step by the whole field count and leave it to select to stop at the first or last
// field.
constexpr KeyBinding kKeys[] = {
    {kCharEnter, 0,
     [] {
       editSelected();
       return false;
     }},
    {kCharEsc, 0, mayLeave},
    {0, kScanF2,
     [] {
       save();
       return false;
     }},
    {0, kScanUp, move<-1>},
    {0, kScanDown, move<1>},
    {0, kScanPgUp, move<-kListRows>},
    {0, kScanPgDn, move<kListRows>},
    {0, kScanHome, move<-kConfigFieldCount>},
    {0, kScanEnd, move<kConfigFieldCount>},
};

bool act(KeyPair key) {
  for (const KeyBinding& binding : kKeys) {
    // The scan code is compared for extended keys alone; an ordinary key matches by its character
    // whatever its scan code.
    if (binding.code == key.code && (key.code != 0 || binding.scan == key.scan))
      return binding.action();
  }
  Beep();
  return false;
}

}  // namespace

void runEditorScreen() {
  HideCursor();
  ClearBox(1, 1, 80, 25);
  drawScreen();
  while (!act(ReadKeyPair())) {
  }
}
