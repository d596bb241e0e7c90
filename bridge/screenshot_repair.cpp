#include "bridge/screenshot_repair.h"

#include <string_view>

#include "platform/byte_buffer.h"

namespace {

constexpr std::string_view kPngSignature = "\x89PNG";
constexpr std::string_view kSingleTranslationPrefix = "\x89PNG\r\r\n";
constexpr std::string_view kDoubleTranslationPrefix = "\x89PNG\r\r\r\n";

}  // namespace

Bytes repairScreenshot(Bytes output) {
  ByteBuffer buffer(std::move(output));
  Bytes head = buffer.copyRange(1, kDoubleTranslationPrefix.size());
  std::string_view start = asText(head);
  if (!start.starts_with(kPngSignature)) return {};
  // A translation shows right after the signature. The same bytes further on
  // are picture data of an untranslated PNG, which must stay as they are.
  if (start.starts_with(kSingleTranslationPrefix))
    buffer.replaceAll("\r\n", "\n");
  else if (start.starts_with(kDoubleTranslationPrefix))
    buffer.replaceAll("\r\r\n", "\n");
  return buffer.take();
}
