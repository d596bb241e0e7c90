/*
 * Checks adbCommandLine, which joins the adb program path, an optional -s serial and the argument
 * text into one line. It is tested as a plain function and again through AdbClient starting a copy
 * of the fake from a folder whose name holds a blank.
 */
#include "bridge/adb_command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "bridge/adb_client.h"
#include "tests/support/fake_adb.h"
#include "tests/support/files.h"

namespace {

// Guards against an adb path with a blank going onto the command line bare,
// where adb's own argument parsing splits it and takes its tail for arguments.
TEST(AdbCommandLine, QuotesTheProgramOnlyWhenItsPathHoldsABlank) {
  struct Case {
    std::string_view program;
    std::optional<std::string_view> serial;
    std::string_view arguments;
    std::string_view line;
  } cases[] = {
      {".\\adbTool\\adb.exe", "SER", "shell getprop", ".\\adbTool\\adb.exe -s SER shell getprop"},
      {".\\adbTool\\adb.exe", std::nullopt, "devices", ".\\adbTool\\adb.exe devices"},
      {"Z:\\my proj 项目\\adb.exe", "SER", "shell getevent", "\"Z:\\my proj 项目\\adb.exe\" -s SER shell getevent"},
      {"Z:\\项目\\adb.exe", "", "devices", "Z:\\项目\\adb.exe -s  devices"},
      {"C:\\tools\\adb.exe", "a b", "shell echo \"x  y\"", "C:\\tools\\adb.exe -s a b shell echo \"x  y\""},
  };
  // Only a blank causes quoting: non-ASCII letters alone leave the path bare, and the serial and
  // arguments go in as given.
  for (const Case& c : cases) EXPECT_EQ(adbCommandLine(c.program, c.serial, c.arguments), c.line) << c.program;
}

TEST(AdbCommandLine, AnAdbInAFolderWithABlankGetsItsArgumentsWhole) {
  FakeAdb fake;
  fake.on("-s SER devices", Reply().out("ok\r\n"));
  TempDir dir("adbpath");
  AdbClient client;
  ASSERT_TRUE(client.setAdbPath(FakeAdb::copyProgramInto(dir.file("my 工具"))));
  std::string out;
  EXPECT_TRUE(client.runAdb("SER", "devices", &out));
  EXPECT_EQ(out, "ok\r\n");
  // The fake is scripted only for the whole argument text, so an empty unscripted list shows that
  // adb received its arguments intact.
  EXPECT_TRUE(fake.unscriptedRuns().empty());
}

}  // namespace
