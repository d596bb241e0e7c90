/*
 * Keeps the compiled PCRE2 pattern behind a pointer, so the header needs no PCRE2 types. findAll
 * runs the pattern again and again over the subject and collects the text of every group for each
 * match. A pattern that fails to compile leaves the pointer null, and findAll then returns
 * nothing.
 */
#include "platform/regex.h"

#include <pcre2.h>

struct Regex::Code {
  pcre2_code* compiled;
};

std::string RegexMatch::group(int n) const {
  if (n < 0 || n >= static_cast<int>(groups.size())) return "";
  return groups[static_cast<size_t>(n)];
}

Regex::Regex(std::string_view pattern) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* c = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                PCRE2_DOTALL | PCRE2_MULTILINE, &error, &offset, nullptr);
  if (c) code_ = new Code{c};
}

Regex::~Regex() {
  if (code_) {
    pcre2_code_free(code_->compiled);
    delete code_;
  }
}

std::vector<RegexMatch> Regex::findAll(std::string_view subject) const {
  std::vector<RegexMatch> matches;
  if (!code_) return matches;
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(code_->compiled, nullptr);
  if (!md) return matches;
  auto sp = reinterpret_cast<PCRE2_SPTR>(subject.data());
  PCRE2_SIZE from = 0;
  while (from <= subject.size()) {
    int rc = pcre2_match(code_->compiled, sp, subject.size(), from, 0, md, nullptr);
    if (rc < 0) break;
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
    uint32_t pairs = pcre2_get_ovector_count(md);
    RegexMatch m;
    for (uint32_t g = 0; g < pairs; ++g) {
      PCRE2_SIZE b = ov[2 * g], e = ov[2 * g + 1];
      // A group that is unset, or whose end lies before its start, becomes an empty string.
      if (b == PCRE2_UNSET || e < b) m.groups.emplace_back();
      else m.groups.emplace_back(subject.substr(b, e - b));
    }
    uint32_t captures = 0;
    pcre2_pattern_info(code_->compiled, PCRE2_INFO_CAPTURECOUNT, &captures);
    // Every match then has one entry per group, plus the whole match, whatever the ovector held.
    m.groups.resize(captures + 1);
    matches.push_back(std::move(m));
    // After an empty match the search resumes one byte further on, so the loop always moves
    // forward.
    from = ov[1] > ov[0] ? ov[1] : ov[1] + 1;
  }
  pcre2_match_data_free(md);
  return matches;
}
