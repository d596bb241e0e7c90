/*
 * Checks how the adb bridge starts a program and reads its results, using a FakeAdb that scripts
 * replies by argument text and records each run. runProcessCaptured is tested alone for which
 * out-places each outcome writes. AdbClient is tested after setAdbPath, which every other call
 * needs: its command lines, server control, version parsing, the file checks that decide whether a
 * path names a Windows program, and a relative path that keeps working after the current directory
 * changes. Each test builds its own fake and client, so no script carries over between tests.
 */
#include "bridge/adb_client.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bridge/process_runner.h"
#include "tests/support/fake_adb.h"
#include "tests/support/files.h"
#include "tests/support/message_boxes.h"

namespace {

// Out-places start with marker values so a test can see which were touched.
struct Outputs {
  std::string text = "unset-text";
  Bytes bytes = toBytes("unset-bytes");
  std::string error = "unset-error";
  std::uint32_t code = 777;
};

// Passes every out-place, so each case shows exactly which ones an outcome writes and which keep
// their markers.
bool run(std::string_view commandLine, Outputs& o) {
  return runProcessCaptured(commandLine, &o.text, &o.bytes, &o.error, &o.code);
}

TEST(ProcessRunner, FillsTheOutPlacesThatItsOutcomeNames) {
  FakeAdb fake;
  // Sixteen bytes with a zero byte as the ninth, so the text out-place can be seen stopping at the
  // first zero byte while the byte out-place keeps all sixteen.
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  fake.on("quiet", Reply());
  fake.on("png", Reply().out(png));
  fake.on("fail", Reply().out("error: no devices\r\n").exit(1));

  // A clean exit with no output writes text, bytes and code, and leaves the error place alone.
  Outputs quiet;
  EXPECT_TRUE(run(FakeAdb::commandLine("quiet"), quiet));
  EXPECT_EQ(quiet.text, "");
  EXPECT_TRUE(quiet.bytes.empty());
  EXPECT_EQ(quiet.code, 0u);
  EXPECT_EQ(quiet.error, "unset-error");

  Outputs binary;
  EXPECT_TRUE(run(FakeAdb::commandLine("png"), binary));
  EXPECT_EQ(asText(binary.bytes), png);
  EXPECT_EQ(binary.text, std::string("\x89PNG\r\n\x1a\n"));

  // A non-zero exit returns false, writes the code and puts the program's output in the error
  // place, leaving text and bytes as they were.
  Outputs failed;
  EXPECT_FALSE(run(FakeAdb::commandLine("fail"), failed));
  EXPECT_EQ(failed.code, 1u);
  EXPECT_EQ(failed.error, "error: no devices\r\n");
  EXPECT_EQ(failed.text, "unset-text");
  EXPECT_EQ(asText(failed.bytes), "unset-bytes");

  // A program that cannot be started writes nothing at all, not even the exit code.
  Outputs missing;
  EXPECT_FALSE(run("Z:\\no\\such\\program.exe devices", missing));
  EXPECT_EQ(missing.code, 777u);
  EXPECT_EQ(missing.text, "unset-text");
  EXPECT_EQ(missing.error, "unset-error");
  EXPECT_EQ(asText(missing.bytes), "unset-bytes");
}

TEST(AdbClient, BuildsCommandLinesWithAndWithoutSerial) {
  FakeAdb fake;
  // One catch-all script, so the test looks only at the argument text each call produced.
  fake.on(Match::regex(".*"), Reply().out("ok\r\n"));
  AdbClient client;
  ASSERT_TRUE(client.setAdbPath(FakeAdb::programPath()));

  std::string out;
  EXPECT_TRUE(client.runAdb("SER1", "shell getprop", &out));
  EXPECT_EQ(out, "ok\r\n");
  EXPECT_TRUE(client.runAdb(std::nullopt, "shell getprop"));
  EXPECT_TRUE(client.runAdb("", "devices"));
  EXPECT_TRUE(client.runAdb("a b", "shell echo \"x  y\""));

  auto runs = fake.runs();
  ASSERT_EQ(runs.size(), 4u);
  // A serial, even an empty one, adds -s and the serial unquoted: an empty serial leaves two
  // blanks, and a serial with a blank becomes two words. std::nullopt adds no -s at all.
  EXPECT_EQ(runs[0].args, "-s SER1 shell getprop");
  EXPECT_EQ(runs[1].args, "shell getprop");
  EXPECT_EQ(runs[2].args, "-s  devices");
  EXPECT_EQ(runs[3].args, "-s a b shell echo \"x  y\"");
}

TEST(AdbClient, ServerControl) {
  struct Case {
    const char* output;
    std::uint32_t exitCode;
    bool startServer;
    bool killServer;
  } cases[] = {
      {"", 0, false, true},
      {"* daemon not running; starting now at tcp:5037\r\n* daemon started successfully\r\n", 0, true, true},
      {"* daemon started successfully\r\n", 1, false, false},
      {"* Daemon Started Successfully\r\n", 0, false, true},
  };
  // startServer needs exit 0 and the exact-case line saying the daemon started; killServer needs
  // only exit 0, whatever the output.
  for (const auto& c : cases) {
    FakeAdb fake;
    fake.on("start-server", Reply().out(c.output).exit(c.exitCode));
    fake.on("kill-server", Reply().out(c.output).exit(c.exitCode));
    AdbClient client;
    ASSERT_TRUE(client.setAdbPath(FakeAdb::programPath()));
    EXPECT_EQ(client.startServer(), c.startServer) << c.output;
    EXPECT_EQ(client.killServer(), c.killServer) << c.output;
  }
}

TEST(AdbClient, VersionAndServerOnPort) {
  struct Case {
    const char* output;
    std::uint32_t exitCode;
    const char* version;
  } cases[] = {
      {"Android Debug Bridge version 1.0.41\r\nVersion 34.0.5-10900879\r\n", 0, "1.0.41"},
      {"Android Debug Bridge version 1.0.41", 0, ""},
      {"Android Debug Bridge version 1.0.41\n", 0, ""},
      {"Android Debug Bridge version 1.0.41\r\n", 1, ""},
      {"", 0, ""},
  };
  // getVersion returns text only on exit 0, taken after 'version ' up to a CRLF, so a line ending
  // in a bare LF or in nothing, or exit 1, gives an empty string.
  for (const auto& c : cases) {
    FakeAdb fake;
    fake.on("version", Reply().out(c.output).exit(c.exitCode));
    AdbClient client;
    ASSERT_TRUE(client.setAdbPath(FakeAdb::programPath()));
    EXPECT_EQ(client.getVersion(), c.version) << c.output;
  }

  FakeAdb fake;
  fake.on("-P 5038 start-server", Reply());
  AdbClient client;
  ASSERT_TRUE(client.setAdbPath(FakeAdb::programPath()));
  // The first argument is given as "ignored" and the scripted line holds no -s, so only the port
  // follows -P.
  EXPECT_TRUE(client.startServerOnPort("ignored", "5038"));
  EXPECT_FALSE(client.startServerOnPort("", "5039"));  // unscripted: exit 1
  EXPECT_EQ(fake.runCount("-P 5038 start-server"), 1);
}

// A DOS header whose e_lfanew, at 0x3C, says where the PE header begins.
std::string dosHeader(std::uint32_t peOffset) {
  // 0x40 bytes hold the whole DOS header, so e_lfanew's four bytes at 0x3C to 0x3F fit inside it;
  // they are written lowest byte first.
  std::string header(0x40, '\0');
  header[0] = 'M';
  header[1] = 'Z';
  for (int i = 0; i < 4; ++i) header[0x3C + i] = static_cast<char>(peOffset >> (8 * i));
  return header;
}

// A DOS header, "PE\0\0", a file header that counts `sections` sections, an
// optional header and one section entry, whose bytes it puts at rawAt and
// gives rawSize.
std::string programHeaders(std::uint32_t rawAt, std::uint32_t rawSize, std::uint16_t sections = 1) {
  // 20, 0xE0 and 40 bytes are the sizes of a file header, a 32-bit optional header and one section
  // entry; after the 0x40-byte DOS header and the 4-byte signature the headers end at 0x160.
  std::string fileHeader(20, '\0'), optionalHeader(0xE0, '\0'), section(40, '\0');
  // Writes the lowest `bytes` bytes of value little-endian at offset `at`.
  auto put = [](std::string& into, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) into[at + i] = static_cast<char>(value >> (8 * i));
  };
  put(fileHeader, 0, 0x14C, 2);  // i386
  put(fileHeader, 2, sections, 2);
  // SizeOfOptionalHeader, at file-header offset 16, tells a reader where the section table starts.
  put(fileHeader, 16, static_cast<std::uint32_t>(optionalHeader.size()), 2);
  // 0x10B is the PE32 optional-header magic.
  put(optionalHeader, 0, 0x10B, 2);
  // In a section entry, offset 16 holds SizeOfRawData and offset 20 PointerToRawData.
  put(section, 16, rawSize, 4);
  put(section, 20, rawAt, 4);
  return dosHeader(0x40) + std::string("PE\0\0", 4) + fileHeader + optionalHeader + section;
}

// The first half of a real program.
std::string fakeAdbHalf() {
  std::string program = readFileBytes(FakeAdb::programPath());
  // Cut at half its size, so the headers read as in a real program but the file ends early.
  return program.substr(0, program.size() / 2);
}

// The same bytes on every run.
std::string noiseBytes(std::size_t count) {
  std::mt19937 noise(2024);
  std::string bytes(count, '\0');
  for (char& b : bytes) b = static_cast<char>(noise() & 0xFF);
  return bytes;
}

// Whatever stands at the path but a Windows program counts as missing: a
// folder, a text or an empty file, or one that only begins as a program
// does, would make every command fail without a word.
TEST(AdbClient, MissingAdbShowsTheErrorBoxAndKeepsThePath) {
  using namespace std::string_literals;
  FakeAdb fake;
  fake.on("devices", Reply().out("List of devices attached\r\n\r\n"));
  AdbClient client;
  ASSERT_TRUE(client.setAdbPath(FakeAdb::programPath()));

  TempDir dir("not-adb");
  CreateDirectoryA(dir.file("folder").c_str(), nullptr);
  // pe-whole pads from 0x160 up to 0x210, where its one section at 0x200 with 0x10 bytes ends,
  // while pe-section-cut stops one byte short at 0x20F. pe-at-4-gib's offset plus the four
  // signature bytes passes 2^32.
  const struct {
    const char* name;
    std::string bytes;
    bool program;
  } files[] = {
      {"text.exe", "adb devices\r\n", false},
      {"empty.exe", "", false},
      {"mz.exe", "MZ", false},
      {"mz-text.exe", "MZ adb devices\r\n", false},
      {"mz-noise.exe", "MZ" + noiseBytes(4000), false},
      {"pe-past-the-end.exe", dosHeader(0x1000) + "PE\0\0"s, false},
      {"pe-cut.exe", dosHeader(0x40) + "PE", false},
      {"pe-at-4-gib.exe", dosHeader(0xFFFFFFFE) + "PE\0\0"s, false},
      {"ne.exe", dosHeader(0x40) + "NE\0\0"s, false},
      // Fault guarded: a signature with nothing after it, or headers whose
      // section table or sections the file does not hold, passed for a
      // program, and no command ever ran and nothing said why.
      {"pe.exe", dosHeader(0x40) + "PE\0\0"s, false},
      {"pe-table-cut.exe", programHeaders(0x200, 0x10, 3), false},
      {"pe-section-cut.exe", programHeaders(0x200, 0x10) + std::string(0x200 + 0x0F - 0x160, '\0'), false},
      {"half-the-fake-adb.exe", fakeAdbHalf(), false},
      // The least a Windows program holds: its headers, and its sections' bytes.
      {"pe-whole.exe", programHeaders(0x200, 0x10) + std::string(0x200 + 0x10 - 0x160, '\0'), true},
  };
  // Before the files come a path on a drive that does not exist and a folder, both of which must
  // be refused.
  std::vector<std::pair<std::string, bool>> paths = {{"Z:\\no\\such\\adb.exe", false},
                                                     {dir.file("folder"), false}};
  for (const auto& f : files) {
    writeFileBytes(dir.file(f.name), f.bytes);
    paths.emplace_back(dir.file(f.name), f.program);
  }
  // The client was last set to the fake, so a refused path must leave that path in place; an
  // accepted one is set back to the fake before the next case checks this again.
  for (const auto& [path, program] : paths) {
    if (program) {
      // Unwatched: a box would hold the test until its time-out.
      EXPECT_TRUE(client.setAdbPath(path)) << path;
      EXPECT_EQ(client.adbPathText(), path);
      ASSERT_TRUE(client.setAdbPath(FakeAdb::programPath()));
      continue;
    }
    // Set up before setAdbPath, so the box it shows for a refused path is caught; closed() then
    // proves that one appeared.
    MessageBoxWatcher box("adb 初始化");
    EXPECT_FALSE(client.setAdbPath(path)) << path;
    ASSERT_TRUE(box.closed()) << path;
    EXPECT_EQ(box.text(), "adb 路径不正确，初始化失败！");
    EXPECT_EQ(client.adbPathText(), FakeAdb::programPath());
  }
  // After all the refused paths, commands still run through the kept path.
  EXPECT_TRUE(client.runAdb(std::nullopt, "devices"));
}

TEST(AdbClient, WithoutAnAdbPathNothingIsStarted) {
  FakeAdb fake;
  fake.on(Match::regex(".*"), Reply());
  AdbClient client;
  // Each out-place starts with a marker, so the test can show that none is written when nothing
  // starts.
  std::string out = "kept", err = "kept";
  std::uint32_t code = 5;
  Bytes bytes = toBytes("kept");
  // The first argument word would otherwise be taken as the program.
  EXPECT_FALSE(client.runAdb(std::nullopt, FakeAdb::commandLine("devices"), &out, &bytes, &err, &code));
  EXPECT_EQ(out, "kept");
  EXPECT_EQ(err, "kept");
  EXPECT_EQ(code, 5u);
  EXPECT_EQ(asText(bytes), "kept");
  EXPECT_TRUE(fake.runs().empty());
}

TEST(AdbClient, ARelativePathKeepsStartingTheSameProgramAfterTheDirectoryMoves) {
  FakeAdb fake;
  fake.on("devices", Reply().out("from the fake\r\n"));
  // The old directory is saved so it can be restored for the tests that follow.
  char old[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, old);
  std::string program = FakeAdb::programPath();
  std::string folder = program.substr(0, program.rfind('\\'));
  ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
  AdbClient client;
  // Set while the current directory holds the fake, so the relative path names it at this point.
  ASSERT_TRUE(client.setAdbPath(".\\adb.exe"));

  TempDir elsewhere("elsewhere");
  ASSERT_TRUE(SetCurrentDirectoryA(elsewhere.path().c_str()));
  std::string out;
  bool ok = client.runAdb(std::nullopt, "devices", &out);
  // Restored before any assertion, since a failing ASSERT would return and leave the process in
  // the temporary directory.
  SetCurrentDirectoryA(old);
  EXPECT_TRUE(ok);
  EXPECT_EQ(out, "from the fake\r\n");
  // The path text keeps the form it was given in, even though the run started the fake from
  // another directory.
  EXPECT_EQ(client.adbPathText(), ".\\adb.exe");
  ASSERT_EQ(fake.runs().size(), 1u);
  // The program path does not appear in the arguments the fake sees.
  EXPECT_EQ(fake.runs()[0].args, "devices");
}

}  // namespace
