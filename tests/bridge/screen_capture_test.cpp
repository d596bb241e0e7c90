/*
 * Tests how AdbClient takes screenshots, using the fake adb program. captureScreenPng streams
 * `screencap -p` through the shell and must hand back the exact PNG bytes, whatever the shell did
 * to line ends. captureScreenToFile runs screencap into a device file, can pull that file to a
 * local path, and then reads it back. Each test scripts replies on a FakeAdb keyed by the exact
 * argument text. It then builds a client pointed at the fake program and checks the result, the
 * rewritten path, and which commands ran and how many times. Every device record uses serial SER,
 * so every scripted argument text carries `-s SER`.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "bridge/adb_client.h"
#include "platform/runtime.h"
#include "platform/text.h"
#include "tests/bridge/tiny_png.h"
#include "tests/support/fake_adb.h"

namespace {

const char* const kStream = "-s SER shell screencap -p";
const char* const kScreencap = "-s SER shell /system/bin/screencap -p /sdcard/screenshot.png";
// Matches a pull of the device screenshot to any local target. The dot is escaped so that only a
// literal dot matches.
const char* const kAnyPull = "^-s SER pull /sdcard/screenshot\\.png ";

// An online value of 0 makes the capture calls refuse the device. Tests pass 0 to check that
// nothing is run.
DeviceRecord device(int online = 1) {
  DeviceRecord d;
  d.online = online;
  d.serial = "SER";
  return d;
}

// Turns bytes into a std::string so that EXPECT_EQ can compare and print them as text.
std::string asString(const Bytes& b) { return std::string(asText(b)); }

// setAdbPath failing is reported but does not stop the test, so a later expectation shows the
// effect.
struct Adb {
  AdbClient client;
  Adb() { EXPECT_TRUE(client.setAdbPath(FakeAdb::programPath())); }
};

// A valid PNG translated once or twice must come back unchanged. Three bytes or shell error text
// give empty bytes. A nonzero exit code gives empty bytes even when the output is a valid picture.
TEST(CaptureScreenPng, GivesThePictureWhateverTheShellDidToItsLineEnds) {
  const Bytes png = tinyPng();
  struct Case {
    const char* name;
    Bytes output;
    std::uint32_t exit;
    Bytes want;
  } cases[] = {
      {"clean", png, 0, png},
      {"CR LF translated", translateLineEnds(png), 0, png},
      {"translated twice", translateLineEnds(translateLineEnds(png)), 0, png},
      {"three bytes", toBytes("\x89PN"), 0, {}},
      {"text", toBytes("/system/bin/sh: screencap: not found\r\n"), 0, {}},
      {"adb failed", png, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh fake, so runCount sees only this case's single run.
    FakeAdb fake;
    fake.on(kStream, Reply().out(asText(c.output)).exit(c.exit));
    Adb adb;
    EXPECT_EQ(adb.client.captureScreenPng(device()), c.want);
    EXPECT_EQ(fake.runCount(kStream), 1);
  }
}

// A reply is scripted on purpose: the empty run list then shows the client chose not to start adb,
// not that adb had nothing to send.
TEST(CaptureScreenPng, AnOfflineDeviceRunsNothing) {
  FakeAdb fake;
  fake.on(kStream, Reply().out(asText(tinyPng())));
  Adb adb;
  EXPECT_TRUE(adb.client.captureScreenPng(device(0)).empty());
  EXPECT_TRUE(fake.runs().empty());
}

// The path is rewritten in place, in passing and failing cases alike. The leading blanks and the
// trailing characters after the file name are dropped, and backslashes become slashes. With exit
// 0, the pull is judged a success only when it printed a report. On failure, *bytes is left
// untouched.
TEST(CaptureScreenToFile, PullsToTheTrimmedPathWithSlashesAndReadsItBack) {
  TempDir temp("shot");
  const std::string png = asString(tinyPng());
  const std::string local = temp.file("a.png");
  const std::string target = text::replaceAll(local, "\\", "/");
  const std::string pull = "-s SER pull /sdcard/screenshot.png " + target;
  struct Case {
    const char* name;
    std::string pullOutput;
    std::uint32_t pullExit;
    bool want;
  } cases[] = {
      {"progress line", "[100%] /sdcard/screenshot.png\r\n", 0, true},
      {"summary line",
       "/sdcard/screenshot.png: 1 file pulled, 0 skipped. 2.1 MB/s (94 bytes in 0.000s)\r\n", 0, true},
      {"no report", "", 0, false},
      {"pull failed", "adb: error: failed to stat remote object\r\n", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Deleting the file first makes sure the bytes read back come from this case's writeFile
    // reply.
    DeleteFileA(local.c_str());
    FakeAdb fake;
    fake.on(kScreencap);
    // The reply writes the file even in the failing cases. A false result therefore shows the
    // client judged the pull by its output and exit code, not by whether the file exists.
    fake.on(Match::exact(pull), Reply().writeFile(local, png).out(c.pullOutput).exit(c.pullExit));
    Adb adb;
    std::string path = "  " + local + "\xA1\xA1 ";
    Bytes bytes = toBytes("untouched");
    EXPECT_EQ(adb.client.captureScreenToFile(device(), &path, true, &bytes), c.want);
    EXPECT_EQ(path, target);
    EXPECT_EQ(asString(bytes), c.want ? png : "untouched");
    EXPECT_EQ(fake.runCount(kScreencap), 1);
    EXPECT_EQ(fake.runCount(Match::exact(pull)), 1);
    // The client ran nothing beyond the screencap and the pull it was scripted for.
    EXPECT_TRUE(fake.unscriptedRuns().empty());
  }
}

// A target that contains a blank reaches adb wrapped in double quotes. The exact match includes
// those quotes, so an unquoted pull would go unscripted.
TEST(CaptureScreenToFile, APathWithABlankStaysOneArgument) {
  TempDir temp("shot blank");
  CreateDirectoryA(temp.file("my shots").c_str(), nullptr);
  const std::string local = temp.file("my shots\\b.png");
  const std::string target = text::replaceAll(local, "\\", "/");
  FakeAdb fake;
  fake.on(kScreencap);
  fake.on(Match::exact("-s SER pull /sdcard/screenshot.png \"" + target + "\""),
          Reply().writeFile(local, "PNG").out("[100%] /sdcard/screenshot.png\r\n"));
  Adb adb;
  std::string path = local;
  Bytes bytes;
  EXPECT_TRUE(adb.client.captureScreenToFile(device(), &path, true, &bytes));
  EXPECT_EQ(path, target);
  EXPECT_EQ(asString(bytes), "PNG");
  EXPECT_TRUE(fake.unscriptedRuns().empty());
}

// Without a pull the call still rewrites the path and returns true. The path loses its leading
// blank and its backslashes turn into slashes, but the bytes are not touched.
TEST(CaptureScreenToFile, WithoutPullOnlyTheScreencapRuns) {
  FakeAdb fake;
  fake.on(kScreencap);
  Adb adb;
  std::string path = " C:\\shots\\a.png";
  Bytes bytes = toBytes("untouched");
  EXPECT_TRUE(adb.client.captureScreenToFile(device(), &path, false, &bytes));
  EXPECT_EQ(path, "C:/shots/a.png");
  EXPECT_EQ(asString(bytes), "untouched");
  EXPECT_EQ(fake.runs().size(), 1u);
}

// When screencap exits 1, the call returns false before any pull starts. An offline device runs
// nothing and leaves the path exactly as given, without rewriting it. The count of 1 is still the
// earlier screencap.
TEST(CaptureScreenToFile, FailedScreencapOrOfflineDeviceStopsEarly) {
  FakeAdb fake;
  fake.on(kScreencap, Reply().out("error: closed\r\n").exit(1));
  fake.on(Match::regex(kAnyPull), Reply().out("[100%]\r\n"));
  Adb adb;
  std::string path = "C:\\x.png";
  EXPECT_FALSE(adb.client.captureScreenToFile(device(), &path, true));
  EXPECT_EQ(fake.runCount(kScreencap), 1);
  EXPECT_TRUE(fake.neverRan(Match::regex(kAnyPull)));

  std::string kept = "  C:\\y.png";
  EXPECT_FALSE(adb.client.captureScreenToFile(device(0), &kept, true));
  EXPECT_EQ(kept, "  C:\\y.png");
  EXPECT_EQ(fake.runs().size(), 1u);
}

// The folder is removed beforehand so that the run starts without it.
TEST(CaptureScreenToFile, ABlankPathUsesTheScreenshotFolderOfTheProgram) {
  // The test program's folder is its current directory, as the program's is.
  const std::string folder = programDirectory() + "\\screenshot";
  const std::string file = folder + "\\adb-screenshot.png";
  const std::string target = text::replaceAll(file, "\\", "/");
  // The target is quoted only when it holds a blank, the same rule APathWithABlankStaysOneArgument
  // checks.
  const std::string pullArg = target.find(' ') == std::string::npos ? target : "\"" + target + "\"";
  DeleteFileA(file.c_str());
  RemoveDirectoryA(folder.c_str());
  ASSERT_FALSE(fileExists(folder));

  {
    FakeAdb fake;
    fake.on(kScreencap);
    fake.on(Match::exact("-s SER pull /sdcard/screenshot.png " + pullArg),
            Reply().writeFile(file, "PIC").out("[100%] /sdcard/screenshot.png\r\n"));
    Adb adb;
    std::string path = "  ";
    Bytes bytes;
    EXPECT_TRUE(adb.client.captureScreenToFile(device(), &path, true, &bytes));
    EXPECT_EQ(path, target);
    EXPECT_EQ(asString(bytes), "PIC");
    EXPECT_TRUE(fake.unscriptedRuns().empty());
    // Left out, the path behaves as blank.
    EXPECT_TRUE(adb.client.captureScreenToFile(device()));
  }
  DeleteFileA(file.c_str());
  RemoveDirectoryA(folder.c_str());

  // A file in the folder's place: no folder is made and the pull decides.
  writeFileBytes(folder, "not a folder");
  {
    FakeAdb fake;
    fake.on(kScreencap);
    // The pull fails with exit 1. The check below confirms that the file standing in the folder's
    // place is still a file and was not turned into a directory.
    fake.on(Match::regex(kAnyPull), Reply().out("adb: error: cannot create file\r\n").exit(1));
    Adb adb;
    std::string path;
    EXPECT_FALSE(adb.client.captureScreenToFile(device(), &path, true));
    EXPECT_EQ(GetFileAttributesA(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
  }
  DeleteFileA(folder.c_str());
}

}  // namespace
