/*
 * Checks repairScreenshot, which undoes the line-end translation a shell applies to PNG output. A
 * picture whose line ends were translated once or twice comes back byte for byte. Output that does
 * not start with the full PNG signature gives empty bytes.
 */
#include "bridge/screenshot_repair.h"

#include <gtest/gtest.h>

#include "tests/bridge/tiny_png.h"

namespace {

TEST(ScreenshotRepair, EveryTranslatedFormGivesBackTheOriginalPicture) {
  const Bytes png = tinyPng();
  struct Case {
    const char* form;
    Bytes output;
  } cases[] = {
      {"untranslated", png},
      {"translated once", translateLineEnds(png)},
      {"translated twice", translateLineEnds(translateLineEnds(png))},
  };
  for (const Case& c : cases) EXPECT_EQ(repairScreenshot(c.output), png) << c.form;
}

// The form of the signature at the start picks the rule. The first case is a single translation
// and the second a double one, and each rule is applied to the whole output.
TEST(ScreenshotRepair, ExactlyOneRuleOrNoneRuns) {
  struct Case {
    std::string_view output, want;
  } cases[] = {
      // The single rule leaves CR LF where CR CR LF was, and is tried first.
      {"\x89PNG\r\r\n\x1a\r\nA\r\r\nB", "\x89PNG\r\n\x1a\nA\r\nB"},
      {"\x89PNG\r\r\r\n\x1a\r\r\nA\r\nB", "\x89PNG\r\n\x1a\nA\r\nB"},
      {"\x89PNG\r\n\x1a\nA\r\nB", "\x89PNG\r\n\x1a\nA\r\nB"},
      // The prefix inside an untranslated picture is picture data.
      {"\x89PNG\r\n\x1a\n\x89PNG\r\r\nX\r\n", "\x89PNG\r\n\x1a\n\x89PNG\r\r\nX\r\n"},
      {"\x89PNG", "\x89PNG"},
  };
  for (const Case& c : cases) EXPECT_EQ(repairScreenshot(toBytes(c.output)), toBytes(c.want));
}

// Text before the signature gives nothing as well, so the signature must come first.
TEST(ScreenshotRepair, OutputThatIsNoPictureGivesNothing) {
  for (std::string_view output : {std::string_view(""), std::string_view("\x89PN"),
                                  std::string_view("error: device offline\r\n"),
                                  std::string_view("WARNING: linker\r\n\x89PNG\r\n\x1a\n")})
    EXPECT_TRUE(repairScreenshot(toBytes(output)).empty()) << output;
}

}  // namespace
