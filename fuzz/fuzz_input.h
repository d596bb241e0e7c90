// Splitting one fuzzer input into the pieces a routine takes: a few leading
// bytes choose options, and a separator byte cuts the rest into texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  // The next byte (0 once the input is used up).
  std::uint8_t byte() {
    if (rest_.empty()) return 0;
    auto b = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
  }
  // The text up to the next 0x01 byte (or the end), which it consumes.
  std::string_view piece() {
    std::size_t at = rest_.find('\x01');
    std::string_view p = rest_.substr(0, at);
    rest_.remove_prefix(at == std::string_view::npos ? rest_.size() : at + 1);
    return p;
  }
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
};
