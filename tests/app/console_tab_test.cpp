#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/console_tab.h"
#include "bridge/process_runner.h"
#include "platform/wide.h"
#include "tests/app/tab_window.h"

namespace {

using namespace std::string_literals;

constexpr const char* kEmptyMessage = "Error: 请直接输入 命令参数，比如 ：shell getprop ro.build.version.release";

// A log line as the fake prints it, then its number; the Chinese text makes
// a cut inside a character visible.
constexpr const char* kLogLine = "01-01 12:00:00.000 I 日志: 第 ";
constexpr int kLogLines = 100000;  // about 4 MB, far more than the console keeps

std::string notKeptLine(std::uint64_t bytes) {
  return "（前面 " + std::to_string(bytes) + " 字节的输出未保留）\r\n";
}

// What the box shows of a text (without zero bytes) of which the console
// keeps `keep` bytes: the longest part from a line start that fits, after the line.
std::string shownOf(const std::string& text, std::size_t keep = kConsoleKeptBytes) {
  if (text.size() <= keep) return text;
  std::size_t start = text.size() - keep;
  if (text[start - 1] != '\n') start = text.find('\n', start) + 1;
  return notKeptLine(start) + text.substr(start);
}

// Texts of hundreds of kilobytes: on a difference, where it begins, not the whole of both.
::testing::AssertionResult sameText(const std::string& shown, const std::string& expected) {
  if (shown == expected) return ::testing::AssertionSuccess();
  std::size_t at = std::mismatch(shown.begin(), shown.begin() + std::min(shown.size(), expected.size()),
                                 expected.begin()).first - shown.begin();
  return ::testing::AssertionFailure() << "shown " << shown.size() << " bytes, expected " << expected.size()
                                       << "; from byte " << at << " shown \"" << shown.substr(at, 80)
                                       << "\", expected \"" << expected.substr(at, 80) << "\"";
}

// Another thread's round trips to the window, one after the other, each
// given a generous bound, until it is told to stop.
class WindowAsker {
 public:
  explicit WindowAsker(HWND window)
      : thread_([this, window] {
          do {
            DWORD_PTR result = 0;
            if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kWaitMs, &result)) ++answered_;
            else ++unanswered_;
          } while (!stop_);
          done_ = true;
        }) {}
  // Ends the round trips, serving this thread's messages meanwhile.
  void finish() {
    stop_ = true;
    pumpUntil([&] { return done_.load(); });
    if (thread_.joinable()) thread_.join();
  }
  ~WindowAsker() { finish(); }
  int answered() const { return answered_; }
  int unanswered() const { return unanswered_; }

 private:
  std::atomic<bool> stop_{false}, done_{false};
  std::atomic<int> answered_{0}, unanswered_{0};
  std::thread thread_;
};

class ConsoleTab : public TabWindowTest {
 protected:
  ControlRef input() const { return mainWindow[MainControl::编辑框_命令]; }
  ControlRef output() const { return mainWindow[MainControl::编辑框_命令返回]; }
  ControlRef button() const { return mainWindow[MainControl::按钮_执行]; }

  // Types the command, presses 执行 and waits until the command has ended.
  std::string run(std::string_view command) {
    input().setText(command);
    output().setText("before");
    click(MainControl::按钮_执行, 2);
    EXPECT_TRUE(waitForWorker(consoleCommandWorker()));
    EXPECT_EQ(button().text(), "执行") << command;
    return output().text();
  }
};

TEST(ConsoleOutputTail, KeepsTheTextOrItsLastPartFromALineOrCharacterStart) {
  struct {
    std::size_t keep;
    std::vector<std::string> pieces;
    std::string shown;
  } cases[] = {
      {10, {"abc"}, "abc"},
      {10, {}, ""},
      {10, {"0123456", "789"}, "0123456789"},  // exactly what is kept: whole, no line
      {10, {"aa\r\nbbbb", "\r\ncc\r\n"}, notKeptLine(4) + "bbbb\r\ncc\r\n"},
      {10, {"x\n", "bbbb\r\ncc\r\n"}, notKeptLine(2) + "bbbb\r\ncc\r\n"},  // a line starts right at the cut
      // No line start: from the first character start (the blank), never
      // from the second byte of 志.
      {9, {"日志日志日志 日志日志"}, notKeptLine(12) + " 日志日志"},
      {10, {"日志日志日志 日志日志"}, notKeptLine(12) + " 日志日志"},
      {10, {"abcdefghijk"}, notKeptLine(1) + "bcdefghijk"},  // no byte to go by
      // A line start with nothing after it is none: the one line of a JSON
      // file is shown from a character start, as it would be without its LF.
      {10, {"{\"k\":\"vvvvvv\"}\n"}, notKeptLine(5) + "\"vvvvvv\"}\n"},
      // No byte below 0x40 but the LF at the end, or none at all: from where
      // a character surely begins, whether the part starts on the first or
      // the second byte of 志 (D6 BE), never from the middle of one.
      {10, {"日志日志日志\n"}, notKeptLine(4) + "日志日志\n"},
      {9, {"日志日志日志\n"}, notKeptLine(4) + "日志日志\n"},
      {9, {"日志日志日志"}, notKeptLine(4) + "日志日志"},
      {9, {"丂丂丂丂丂丂"}, notKeptLine(4) + "丂丂丂丂"},  // 81 40: a second half that reads as "@"
      // First halves up to a letter: the letter stands alone.
      {10, {"日志日志日志A"}, notKeptLine(4) + "日志日志A"},
      {9, {"日志日志日志A"}, notKeptLine(4) + "日志日志A"},
      // A text that ends inside a character (a command cut by 停止 or by the
      // output limit), with or without a final LF: its lone first half is no
      // sign of where the part's characters begin.
      {10, {"日志日志日志\xC8"}, notKeptLine(4) + "日志日志\xC8"},
      {9, {"日志日志日志\xC8"}, notKeptLine(4) + "日志日志\xC8"},
      {10, {"日志日志日志\xC8\n"}, notKeptLine(4) + "日志日志\xC8\n"},
      {9, {"日志日志日志\xC8\n"}, notKeptLine(6) + "志日志\xC8\n"},
      // Fault guarded: the one line's end, or a digit in it, was taken for a
      // place to start from, and the box showed only "\n" or "23条\r\n".
      {10, {"日志日志日志\r\n"}, notKeptLine(4) + "日志日志\r\n"},
      {11, {"日志日志日志\r\r\n"}, notKeptLine(4) + "日志日志\r\r\n"},
      {11, {"日志日志日志\xC8\r\n"}, notKeptLine(4) + "日志日志\xC8\r\n"},
      {10, {"xxxxxxxxxxxx\r\n"}, notKeptLine(4) + "xxxxxxxx\r\n"},
      {13, {"日志日志共123条\r\n"}, notKeptLine(4) + "日志共123条\r\n"},
      // A line start with only line ends after it shows nothing either.
      {11, {"日志日志日志\n\r\n"}, notKeptLine(4) + "日志日志\n\r\n"},
      // 汉 is BA BA: the kept parts hold the same bytes, and only the text's
      // beginning, long dropped, tells where a character begins.
      {4, {"汉汉汉汉汉汉\xBA"}, notKeptLine(10) + "汉\xBA"},
      {4, {"A汉汉汉汉汉汉\xBA"}, notKeptLine(11) + "汉\xBA"},
      // The text ends at the first zero byte, even after a cut.
      {10, {"ab\0cd"s, "ef"}, "ab"},
      {4, {"line1\nline2\nli\0rest\n"s}, notKeptLine(12) + "li"},
  };
  for (const auto& c : cases) {
    std::string all;
    OutputTail whole(c.keep), bytewise(c.keep);
    for (const std::string& piece : c.pieces) {
      whole.add(piece);
      all += piece;
    }
    for (char b : all) bytewise.add(std::string_view(&b, 1));
    EXPECT_EQ(whole.text(), c.shown) << all;
    EXPECT_EQ(bytewise.text(), c.shown) << all;
  }
  // However much passes through, the kept part is the end of it.
  std::string log = fakeadb::numberedLines("line ", 1, 5000);
  OutputTail tail(1000);
  for (std::size_t at = 0; at < log.size(); at += 777) tail.add(std::string_view(log).substr(at, 777));
  EXPECT_EQ(tail.text(), shownOf(log, 1000));
}

TEST_F(ConsoleTab, InputBecomesTheArgumentTextOrTheEmptyCommandMessage) {
  struct {
    const char* input;
    const char* arguments;  // nullptr: nothing runs and the message shows
  } cases[] = {
      {"ADB shell ls", "shell ls"},
      {"adb ", nullptr},
      {"    ", nullptr},
      {"adb", "adb"},
      {"shell echo xadb y", "shell echo xy"},
      {"\t", "\t"},
      {"　shell getprop ro.product.model　", "shell getprop ro.product.model"},
      {"adb　", "adb"},  // only "adb" with an ASCII blank is a word to remove
  };
  for (auto c : cases) {
    if (c.arguments)
      fake.on(std::string("-s SER ") + c.arguments, Reply().out(std::string("ran ") + c.arguments + "\r\n"));
  }
  for (auto c : cases) {
    int before = static_cast<int>(fake.runs().size());
    std::string shown = run(c.input);
    if (c.arguments) {
      EXPECT_EQ(shown, std::string("ran ") + c.arguments + "\r\n") << c.input;
      EXPECT_EQ(static_cast<int>(fake.runs().size()), before + 1) << c.input;
    } else {
      EXPECT_EQ(shown, kEmptyMessage) << c.input;
      EXPECT_EQ(static_cast<int>(fake.runs().size()), before) << c.input;
    }
  }
  EXPECT_TRUE(fake.unscriptedRuns().empty());
}

TEST_F(ConsoleTab, WithoutAValidCurrentDeviceItSaysSoAndRunsNothing) {
  for (int index : {0, 2, 3}) {  // none, offline, no such entry
    currentDeviceIndex = index;
    EXPECT_EQ(run("shell ls"), "无连接设备可调试命令") << index;
  }
  EXPECT_TRUE(fake.runs().empty());
}

TEST_F(ConsoleTab, AdbExitingWithAnErrorShowsItsWholeOutput) {
  fake.on("-s SER shell ls /nope", Reply().out("ls: /nope: No such file or directory\r\n").exit(1));
  EXPECT_EQ(run("shell ls /nope"), "ls: /nope: No such file or directory\r\n");
  // The text of an output ends at its first zero byte, whatever the exit code.
  fake.on("-s SER shell cat a", Reply().out("text\r\n\0binary"s).exit(1));
  fake.on("-s SER shell cat b", Reply().out("text\r\n\0binary"s));
  EXPECT_EQ(run("shell cat a"), "text\r\n");
  EXPECT_EQ(run("shell cat b"), "text\r\n");
}

TEST_F(ConsoleTab, AdbThatCannotStartEmptiesTheBox) {
  *adbClient = AdbClient();  // as when start-up found no adb program
  EXPECT_EQ(run("shell ls"), "");
  EXPECT_TRUE(fake.runs().empty());
}

TEST_F(ConsoleTab, AHangingCommandLeavesTheWindowAnsweringAndEndsOnTheNextClick) {
  Match logcat = Match::exact("-s SER logcat");
  fake.on(logcat, Reply().out("01-01 00:00:00.000 I first line\r\n").hang());
  input().setText("logcat");
  output().setText("before");
  click(MainControl::按钮_执行, 2);
  Worker command = consoleCommandWorker();
  ASSERT_TRUE(fake.waitForRun(logcat, kWaitMs));
  EXPECT_FALSE(command.finished());

  // Another thread's message reaches the window while the command runs.
  std::atomic<bool> answered{false}, done{false};
  HWND window = mainWindow.handle();
  std::thread asker([&] {
    DWORD_PTR result = 0;
    answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, kWaitMs, &result) != 0;
    done = true;
  });
  EXPECT_TRUE(pumpUntil([&] { return done.load(); }));
  asker.join();
  EXPECT_TRUE(answered);
  EXPECT_EQ(output().text(), "before");

  click(MainControl::按钮_执行, 2);  // ends the running command
  ASSERT_TRUE(waitForWorker(command));
  EXPECT_EQ(output().text(), "01-01 00:00:00.000 I first line\r\n");
  EXPECT_EQ(fake.killRunning(), 0);  // its adb is gone
  EXPECT_EQ(fake.runCount(logcat), 1);

  // The console takes the next command as usual.
  fake.on("-s SER shell echo ok", Reply().out("ok\r\n"));
  EXPECT_EQ(run("shell echo ok"), "ok\r\n");
}

// Whether a command runs is the console's own knowledge, which the button's
// caption only follows: a press does what the console is doing, whatever the
// caption reads.
TEST_F(ConsoleTab, APressDoesWhatTheConsoleIsDoingWhateverTheButtonReads) {
  fake.on("-s SER shell echo ok", Reply().out("ok\r\n"));
  button().setText("停止");
  EXPECT_EQ(run("shell echo ok"), "ok\r\n");

  Match logcat = Match::exact("-s SER logcat");
  std::string printed = fake.file("printed");
  fake.on(logcat, Reply().out("first line\r\n").mark(printed).hang());
  input().setText("logcat");
  click(MainControl::按钮_执行, 2);
  Worker command = consoleCommandWorker();
  ASSERT_TRUE(fake.waitForRun(logcat, kWaitMs));
  // The run logs its start before it prints: the press waits for the line.
  ASSERT_TRUE(pumpUntil([&] { return fileExists(printed); }));
  button().setText("执行");
  click(MainControl::按钮_执行, 2);  // ends the running command
  ASSERT_TRUE(waitForWorker(command));
  EXPECT_EQ(output().text(), "first line\r\n");
  EXPECT_EQ(button().text(), "执行");
  EXPECT_EQ(fake.runCount(logcat), 1);
  EXPECT_EQ(fake.killRunning(), 0);
}

TEST_F(ConsoleTab, ALongCommandShowsTheEndOfItsOutputAfterALineSayingWhatWasNotKept) {
  Match logcat = Match::exact("-s SER logcat");
  std::string printed = fake.file("printed");
  fake.on(logcat, Reply().lines(kLogLines, kLogLine).mark(printed).hang());
  input().setText("logcat");
  output().setText("before");
  click(MainControl::按钮_执行, 2);
  Worker command = consoleCommandWorker();
  EXPECT_EQ(button().text(), "停止");

  WindowAsker asker(mainWindow.handle());
  // Every line is in the pipe or read by now; the command still runs.
  EXPECT_TRUE(pumpUntil([&] { return fileExists(printed); }));
  EXPECT_EQ(button().text(), "停止");
  EXPECT_EQ(output().text(), "before");
  click(MainControl::按钮_执行, 2);  // 停止
  EXPECT_TRUE(waitForWorker(command));
  asker.finish();
  EXPECT_GT(asker.answered(), 0);
  EXPECT_EQ(asker.unanswered(), 0);

  EXPECT_EQ(button().text(), "执行");
  EXPECT_TRUE(sameText(output().text(), shownOf(fakeadb::numberedLines(kLogLine, 1, kLogLines))));
  EXPECT_EQ(fake.killRunning(), 0);
  EXPECT_EQ(fake.runCount(logcat), 1);
}

TEST_F(ConsoleTab, AnOutputOfOneLongLineIsShownWithoutHoldingTheWindow) {
  // As much as the console keeps, with no line break: a wrapping box holds
  // the window's thread for minutes under Wine while it lays such a line out.
  std::string line;
  for (std::size_t i = 0; i < kConsoleKeptBytes; ++i) line += static_cast<char>('a' + i % 26);
  fake.on("-s SER shell cat one-line", Reply().out(line));
  WindowAsker asker(mainWindow.handle());
  EXPECT_TRUE(sameText(run("shell cat one-line"), line));
  asker.finish();
  EXPECT_EQ(asker.unanswered(), 0);
}

// A long line with no line start to show from: the box shows it from its
// first character start, not one byte into a character (after which every
// character would read as another), nor from where its line ends.
TEST_F(ConsoleTab, ALongLineIsShownFromItsFirstCharacterStart) {
  std::string chinese;  // its characters begin at the even bytes
  while (chinese.size() < kConsoleKeptBytes + 1000) chinese += "日志";
  const std::string letters(kConsoleKeptBytes + 1001, 'x');
  const struct {
    const char* command;
    std::string printed;
    std::size_t characterBytes;
  } cases[] = {
      // Cut inside a character, as by 停止 or by the output limit: "\xC8" is the first half of 日.
      {"shell cat cut", chinese + "\xC8", 2},
      {"shell cat cut-lf", chinese + "\xC8\n", 2},
      {"shell cat cut-crlf", chinese + "\xC8\r\n", 2},
      // Its line's end is the only byte below 0x40 in it.
      {"shell cat crlf", chinese + "\r\n", 2},
      {"shell cat crcrlf", chinese + "\r\r\n", 2},
      {"shell cat letters", letters + "\r\n", 1},
  };
  for (const auto& c : cases) {
    fake.on(std::string("-s SER ") + c.command, Reply().out(c.printed));
    std::size_t start = (c.printed.size() - kConsoleKeptBytes + c.characterBytes - 1) / c.characterBytes * c.characterBytes;
    // The box holds its text in UTF-16, into which a lone first half turns as it may.
    std::string expected = fromWide(toWide(notKeptLine(start) + c.printed.substr(start)));
    EXPECT_TRUE(sameText(run(c.command), expected)) << c.command;
  }
}

TEST_F(ConsoleTab, ACommandEndedForPrintingTooMuchStillShowsTheEndOfWhatItPrinted) {
  constexpr std::size_t kLimit = 1024 * 1024;
  struct LimitScope {
    std::size_t before = setCapturedOutputLimit(kLimit);
    ~LimitScope() { setCapturedOutputLimit(before); }
  } limit;
  fake.on("-s SER logcat", Reply().lines(kLogLines, kLogLine).hang());
  input().setText("logcat");
  click(MainControl::按钮_执行, 2);
  EXPECT_TRUE(waitForWorker(consoleCommandWorker()));  // no press: the limit ends it
  EXPECT_EQ(fake.killRunning(), 0);
  EXPECT_EQ(button().text(), "执行");

  // The box shows the end of what was read before the limit: the line says
  // how much came before what it shows.
  std::string shown = output().text();
  std::string front = "（前面 ", back = " 字节的输出未保留）\r\n";
  ASSERT_EQ(shown.rfind(front, 0), 0u) << shown.substr(0, 100);
  std::size_t lineEnd = shown.find(back);
  ASSERT_NE(lineEnd, std::string::npos);
  std::size_t before = std::stoul(shown.substr(front.size(), lineEnd - front.size()));
  std::size_t read = before + shown.size() - (lineEnd + back.size());
  EXPECT_GT(read, kConsoleKeptBytes);
  EXPECT_LE(read, kLimit);
  EXPECT_TRUE(sameText(shown, shownOf(fakeadb::numberedLines(kLogLine, 1, kLogLines).substr(0, read))));
}

TEST_F(ConsoleTab, ClosingTheWindowEndsARunningCommand) {
  Match top = Match::exact("-s SER shell top");
  fake.on(top, Reply().out("Tasks: 1 total\r\n").hang());
  input().setText("shell top");
  click(MainControl::按钮_执行, 2);
  Worker command = consoleCommandWorker();
  ASSERT_TRUE(fake.waitForRun(top, kWaitMs));
  mainWindow.destroy();
  EXPECT_TRUE(waitForWorker(command));
  EXPECT_EQ(fake.killRunning(), 0);
}

}  // namespace
