/*
 * Implements the tab-separated, backslash-escaped record lines of the script and log. formatRecord
 * escapes each field and joins the fields with tabs. parseRecord splits on every tab and unescapes
 * each piece. completeLines hands on only LF-terminated lines.
 */
#include "tools/fake_adb/record.h"

namespace fakeadb {

std::string escapeField(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (char c : raw) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\0': out += "\\0"; break;
      default: out += c;
    }
  }
  return out;
}

std::string unescapeField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    char c = field[i];
    // A backslash as the very last byte is kept as a plain byte.
    if (c != '\\' || i + 1 == field.size()) {
      out += c;
      continue;
    }
    switch (field[++i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'n': out += '\n'; break;
      case '0': out += '\0'; break;
      // An unknown escape such as \q yields both of its bytes.
      default: out += '\\'; out += field[i];
    }
  }
  return out;
}

std::string formatRecord(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) line += '\t';
    line += escapeField(fields[i]);
  }
  line += '\n';
  return line;
}

std::vector<std::string> parseRecord(std::string_view line) {
  std::vector<std::string> fields;
  size_t from = 0;
  for (;;) {
    size_t tab = line.find('\t', from);
    // An empty line still yields one empty field, so callers may read fields[0] unconditionally;
    // "a\tb\t" gives "a", "b" and "".
    fields.push_back(unescapeField(line.substr(from, tab == std::string_view::npos ? tab : tab - from)));
    if (tab == std::string_view::npos) break;
    from = tab + 1;
  }
  return fields;
}

std::vector<std::string_view> completeLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t from = 0;
  for (size_t lf; (lf = text.find('\n', from)) != std::string_view::npos; from = lf + 1)
    lines.push_back(text.substr(from, lf - from));
  return lines;
}

}  // namespace fakeadb
