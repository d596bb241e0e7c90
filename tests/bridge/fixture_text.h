// Recorded adb output for the parser and command tests, read byte for byte
// from bin/fixtures (the tests run in bin).
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

inline std::string fixtureText(const std::string& name) {
  std::ifstream file("fixtures\\" + name, std::ios::binary);
  EXPECT_TRUE(file.good()) << "missing fixture " << name;
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
