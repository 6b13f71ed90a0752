// Terminal bytes through the key decoder: every byte is used or dropped, a
// key never claims more bytes than it was given.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/console/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const KeyTable table = BuildKeyTable(nullptr);
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    DecodedKey key = DecodeKey(table, rest, false);
    if (key.length == 0)
      key = DecodeKey(table, rest, true);
    if (key.length == 0 || key.length > rest.size())
      std::abort();
    if (key.hasKey)
      EncodeKey(table, key.key);
    rest.remove_prefix(key.length);
  }
  return 0;
}
