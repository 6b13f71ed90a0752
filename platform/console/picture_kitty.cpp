// The kitty graphics protocol: "ESC _ G keys ; base64 ESC \", the image in
// as many of them as its base64 needs, each but the last marked m=1.
#include <string>
#include <string_view>

#include "platform/console/picture_pixels.h"
#include "platform/console/png_encoder.h"

namespace {

constexpr size_t kLongestChunk = 4096;  // a multiple of 4: no chunk but the last is padded
constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::string& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    size_t left = bytes.size() - i;
    uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
    if (left > 1) {
      group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    }
    if (left > 2) {
      group |= static_cast<uint8_t>(bytes[i + 2]);
    }
    out += kBase64[group >> 18];
    out += kBase64[(group >> 12) & 0x3F];
    out += left > 1 ? kBase64[(group >> 6) & 0x3F] : '=';
    out += left > 2 ? kBase64[group & 0x3F] : '=';
  }
  return out;
}

}  // namespace

std::string EncodeKitty(const PictureFrame& frame) {
  std::string payload = Base64(EncodePng(frame.width, frame.height, frame.pixels, frame.palette));
  // a=T transmits and shows it; f=100 a PNG; q=2 no answer, which would
  // reach the program as keys; C=1 leaves the cursor, which would scroll the
  // screen past a picture on the bottom row.
  std::string out;
  for (size_t at = 0; at == 0 || at < payload.size(); at += kLongestChunk) {
    bool more = at + kLongestChunk < payload.size();
    out += "\x1b_G";
    if (at == 0) {
      out += "a=T,f=100,q=2,C=1,c=" + std::to_string(frame.columns) +
             ",r=" + std::to_string(frame.rows) + ",";
    } else {
      out += "q=2,";
    }
    out += more ? "m=1;" : "m=0;";
    out.append(payload, at, kLongestChunk);
    out += "\x1b\\";
  }
  return out;
}
