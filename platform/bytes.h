// A counted byte string that may hold zero bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
// Bytes that several holders share and none changes: a picture file of some
// hundred MiB is held once, however many read it.
using SharedBytes = std::shared_ptr<const Bytes>;

inline Bytes toBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }
inline std::string_view asText(const Bytes& b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}
