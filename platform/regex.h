// The regular-expression engine the device parsers use: PCRE2 over bytes,
// compiled so that "." also matches line ends and "^"/"$" match at every line
// end; case-sensitive.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct RegexMatch {
  std::vector<std::string> groups;  // [0] is the whole match

  // The text of a numbered group; "" for a group that does not exist or did not take part.
  std::string group(int n) const;
};

class Regex {
 public:
  explicit Regex(std::string_view pattern);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  bool valid() const { return code_ != nullptr; }

  // Every match, left to right, each search starting where the previous one
  // ended (one byte further after an empty match).
  std::vector<RegexMatch> findAll(std::string_view subject) const;

 private:
  struct Code;
  Code* code_ = nullptr;
};
