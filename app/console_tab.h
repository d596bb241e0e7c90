// The tab "ADB命令行": the user types the arguments of an adb command and
// reads what adb printed.
//
// The command runs on a worker, so the window stays usable while a command
// that never ends by itself (a log listing, "shell top") runs. While it runs
// the button reads "停止", and a press on it ends the command; the output box
// then shows what adb had printed until then, and the button reads "执行"
// again. Nothing waits for the command at exit: the end of the program asks
// every worker to stop, which ends its adb child.
//
// The box shows at most the last kConsoleKeptBytes of a command's output,
// however long it ran, since that is all the console keeps; when more came
// before, a line in front says how many bytes were not kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/workers.h"

// The argument text for the console's input: every "adb " removed in any
// ASCII letter case (a removal never joins a new one), then trimmed.
std::string consoleArguments(std::string_view input);

// Enough lines of a log to read what led to its end, and few enough that the
// edit box takes them in a moment (it lays out every line when it is set).
inline constexpr std::size_t kConsoleKeptBytes = 256 * 1024;

// What the console keeps of an output that arrives in pieces: its text (the
// bytes up to the first zero byte), of which only the last `keep` bytes.
class OutputTail {
 public:
  explicit OutputTail(std::size_t keep) : keep_(keep) {}
  void add(std::string_view bytes);
  // The whole text when nothing was dropped. Otherwise the kept part from
  // its first line start, after the line "（前面 N 字节的输出未保留）" + CR LF,
  // where N counts every byte of the text in front of what is shown. Where
  // no line start leaves anything but line ends to show, the part is shown
  // from its first character start in code page 936, as read from the
  // text's first byte.
  std::string text() const;

 private:
  std::size_t keep_;
  std::string kept_;
  // Where kept_'s first character begins: 1 when its first byte is the
  // second half of a character whose first half was dropped.
  std::size_t firstCharacter_ = 0;
  std::uint64_t dropped_ = 0;
  bool ended_ = false;  // a zero byte came: the text ends there
};

// The worker of the latest console command; empty before the first. UI thread.
const Worker& consoleCommandWorker();
