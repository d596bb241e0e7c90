// The text routines: find, replace, split, trim, textBetween, percent decoding.
#include "bridge/common_routines.h"
#include "fuzz/fuzz_input.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  std::uint8_t flags = in.byte();
  // Start and count are read as signed bytes, so zero and negative values are tried too.
  int start = static_cast<std::int8_t>(in.byte());
  int maxCount = static_cast<std::int8_t>(in.byte());
  bool ignoreCase = flags & 1;
  std::string_view a = in.piece();
  std::string_view b = in.piece();
  std::string_view text = in.rest();

  int at = text::find(text, a, start, ignoreCase);
  // A hit is a position counted from 1 whose whole match lies inside the text.
  if (at != -1 && (at < 1 || static_cast<std::size_t>(at) + a.size() - 1 > text.size())) __builtin_trap();
  std::string replaced = text::replaceAll(text, a, b, ignoreCase);
  std::vector<std::string> fields = text::split(text, a, maxCount);
  // A negative count bounds nothing here; any other caps the number of fields.
  if (maxCount >= 0 && fields.size() > static_cast<std::size_t>(maxCount)) __builtin_trap();
  std::string trimmed = text::trim(text);
  // Trimming, cutting out and percent decoding may only shrink the text, never grow it.
  if (trimmed.size() > text.size()) __builtin_trap();
  (void)text::toLowerAscii(text);
  (void)text::toInt(text);
  (void)text::upToZero(text);
  std::string between = textBetween(text, a, b, start, ignoreCase);
  if (between.size() > text.size()) __builtin_trap();
  std::string decoded = percentDecodeBytes(text);
  if (decoded.size() > text.size()) __builtin_trap();
  return 0;
}
