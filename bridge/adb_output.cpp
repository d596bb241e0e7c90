/*
 * Implements the CR LF cutting helpers that the adb output parsers share.
 */
#include "bridge/adb_output.h"

#include "bridge/common_routines.h"
#include "platform/text.h"

std::string withoutCrLf(std::string_view output) { return text::replaceAll(output, kCrLf, ""); }

std::string valueToLineEnd(std::string_view output, std::string_view key) {
  return textBetween(output, key, kCrLf);
}

std::string withoutFinalCr(std::string value) {
  // For example, "abc\r" becomes "abc".
  if (!value.empty() && value.back() == '\r') value.pop_back();
  return value;
}
