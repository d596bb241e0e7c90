// The record form that the fake adb's script and log share: one record per
// line, fields separated by tabs, and every byte of a field (tabs, line ends,
// zero bytes included) surviving the round trip.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fakeadb {

// "\\" "\t" "\r" "\n" "\0" stand for their bytes; every other byte stays as it is.
std::string escapeField(std::string_view raw);
std::string unescapeField(std::string_view field);

// Works on single bytes on purpose: a field's bytes are not necessarily
// code-page-936 text, so no pair rule may hide a separator.
std::string formatRecord(const std::vector<std::string>& fields);  // ends with LF
std::vector<std::string> parseRecord(std::string_view line);        // line without its LF

// The complete lines of a file (a last line without LF is left out, since a
// writer may still be adding it), CR not removed.
std::vector<std::string_view> completeLines(std::string_view text);

}  // namespace fakeadb
