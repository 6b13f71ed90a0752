/*
 * Writes an edited ConfigBlock into a copy of the program file and swaps the copy in as the last
 * step. saveConfigInto counts the markers before it makes the copy, copyFile fills and closes it,
 * and writeInto puts the two parts in. An empty message lets the next step run; a failure skips
 * the rest, the swap included. The tests of the form "if (DosError e = ...)" rely on success being
 * 0.
 */
#include "companions/zarncust/config_save.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string>

#include "companions/zarncust/config_target.h"
#include "library/config/config_transfer.h"
#include "platform/dos/files.h"

namespace {

constexpr int32_t kLabelsBeforeTransfer = offsetof(ConfigBlock, blockOffset);
constexpr uint16_t kLabelBytes = sizeof(ConfigBlock::functionKeyLabels);

LongText failed(std::string_view fileName, std::string_view step, DosError e) {
  return LongText(fileName) + " was not saved: " + step + " failed (DOS error " +
         std::to_string(e) + ")";
}

// Copies the file into `out` (a new file's handle, closed here).
DosError copyFile(std::string_view from, DosHandle out) {
  DosHandle in = 0;
  DosError e = DosOpenFile(from, DosOpenMode::kRead, &in);
  if (e != kDosOk) {
    DosCloseFile(out);
    return e;
  }
  std::array<uint8_t, 16384> chunk{};
  for (;;) {
    uint16_t got = 0, put = 0;
    if ((e = DosReadFile(in, chunk.data(), chunk.size(), &got)) != kDosOk || got == 0)
      break;
    // DOS reports a full disk as a short count without an error, so the short count is turned into
    // one.
    if ((e = DosWriteFile(out, chunk.data(), got, &put)) == kDosOk && put != got)
      e = kWriteError;
    if (e != kDosOk)
      break;
  }
  DosError closedIn = DosCloseFile(in);
  DosError closedOut = DosCloseFile(out);
  // The first error counts; a failed close is one too, since the copy may then be incomplete.
  return e != kDosOk ? e : closedIn != kDosOk ? closedIn : closedOut;
}

// The folder part of a DOS file name, with its backslash ("" for none).
std::string_view folderOf(std::string_view fileName) {
  size_t cut = fileName.find_last_of("\\:");
  return cut == std::string_view::npos ? std::string_view() : fileName.substr(0, cut + 1);
}

// The block's two parts written into the copy at the place its search finds.
LongText writeInto(std::string_view fileName, std::string_view copy, const ConfigBlock& block) {
  ConfigBlock written = block;
  int32_t offset = 0;
  uint8_t* transfer = reinterpret_cast<uint8_t*>(&written) + offsetof(ConfigBlock, blockOffset);
  std::array<uint8_t, kConfigTransferBytes> found{};
  // This read serves to set offset, the place of blockOffset in the copy; the bytes in found are
  // not used.
  if (DosError e =
          readConfigBlock(copy, kConfigMarkerText, found.data(), kConfigTransferBytes, offset))
    return failed(fileName, "reading its block", e);
  // The labels start at the block's first byte, kLabelsBeforeTransfer bytes in front of offset;
  // with a smaller offset they would lie before the start of the file.
  if (offset < kLabelsBeforeTransfer)
    return LongText(fileName) + " holds no whole configuration block; nothing was changed.";
  // transfer points into written, so the position has to be set before the write below.
  written.blockOffset = offset;
  if (DosError e =
          writeConfigBlock(copy, kConfigMarkerText, transfer, kConfigTransferBytes, offset))
    return failed(fileName, "writing the block", e);
  if (DosError e = writeConfigBlock(copy, kConfigMarkerText, written.functionKeyLabels, kLabelBytes,
                                    offset - kLabelsBeforeTransfer))
    return failed(fileName, "writing the labels", e);
  return LongText();
}

}  // namespace

LongText saveConfigInto(std::string_view fileName, const ConfigBlock& block) {
  int count = 0;
  int32_t behindMarker = 0;
  if (DosError e = findConfigMarkers(fileName, kConfigMarkerText, &count, &behindMarker))
    return failed(fileName, "reading it", e);
  if (count != 1)
    return LongText(fileName) +
           (count == 0 ? " holds no configuration block; nothing was changed."
                       : " holds more than one configuration block; nothing was changed.");
  std::string copy;
  DosHandle out = 0;
  if (DosError e = DosCreateTempFile(folderOf(fileName), &copy, &out))
    return failed(fileName, "making a copy", e);
  LongText fault;
  if (DosError e = copyFile(fileName, out))
    fault = failed(fileName, "copying it", e);
  if (fault.empty())
    fault = writeInto(fileName, copy, block);
  if (fault.empty()) {
    if (DosError e = DosReplaceFile(copy, fileName))
      fault = failed(fileName, "replacing it", e);
  }
  // A failed replacement ends here too, so the copy is deleted in that case as well.
  if (!fault.empty())
    DosDeleteFile(copy);
  return fault;
}
