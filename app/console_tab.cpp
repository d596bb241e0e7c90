#include "app/console_tab.h"

#include <atomic>
#include <mutex>

#include "app/device_state.h"
#include "app/main_window.h"
#include "app/main_window_events.h"
#include "bridge/adb_client.h"
#include "platform/text.h"

namespace {

constexpr const char* kNoDevice = "无连接设备可调试命令";
constexpr const char* kEmptyCommand = "Error: 请直接输入 命令参数，比如 ：shell getprop ro.build.version.release";
constexpr const char* kRun = "执行";
constexpr const char* kStop = "停止";

// Touched only on the user-interface thread.
Worker consoleWorker;

// The argument text that a click hands to the worker it starts. One console
// command runs at a time, so one place is enough.
std::mutex pendingMutex;
std::string pendingArguments;

ControlRef runButton() { return mainWindow[MainControl::按钮_执行]; }

// Set from the click that starts a command to the write that shows the
// command's output, both on the window's thread, and the button's caption
// follows it: so a press does what the button says, also in the moment
// between that write and the worker's return. Only when the window has gone
// before that write does the worker clear it itself.
std::atomic<bool> commandRunning{false};

void runConsoleCommand(int deviceIndex) {
  std::string arguments;
  {
    std::lock_guard lock(pendingMutex);
    arguments = std::move(pendingArguments);
  }
  DevicePtr device = deviceAt(deviceIndex);
  std::string shown;
  if (device) {
    // Whatever ended the command (itself, the user, or the runner's limit on
    // what one run may print), the text it printed is shown, or its last part.
    // A command that did not start at all empties the box.
    OutputTail tail(kConsoleKeptBytes);
    ReadObserver keep = [&](std::string_view bytes) { tail.add(bytes); };
    adbClient->runAdb(device->serial, arguments, nullptr, nullptr, nullptr, nullptr, &keep);
    shown = tail.text();
  }
  // Not dropped when the worker was asked to stop: the user's press on 停止
  // asks that, and then wants to read what the command printed. When the
  // window has gone (the program ends) nothing is written.
  bool written = mainWindow.runOnThread([&] {
    if (device) mainWindow[MainControl::编辑框_命令返回].setText(shown);
    commandRunning = false;
    runButton().setText(kRun);
  });
  if (!written) commandRunning = false;
}

}  // namespace

std::string consoleArguments(std::string_view input) {
  return text::trim(text::replaceAll(input, "adb ", "", true));
}

void OutputTail::add(std::string_view bytes) {
  if (ended_) return;
  if (std::size_t zero = bytes.find('\0'); zero != std::string_view::npos) {
    bytes = bytes.substr(0, zero);
    ended_ = true;
  }
  kept_.append(bytes);
  // One byte more than is shown tells whether the shown part starts a line.
  // Cut only once twice that has gathered, so that each byte moves about once.
  const std::size_t window = keep_ + 1;
  if (kept_.size() >= 2 * window) {
    std::size_t cut = kept_.size() - window;
    kept_.erase(0, cut);
    dropped_ += cut;
  }
}

namespace {

// In code page 936 a byte from 0x81 to 0xFE opens a character of two bytes
// whose second byte lies from 0x40 to 0xFE, 0x7F aside; any other byte is a
// character by itself.
bool isLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool isTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// Where the character that begins at `at` ends; npos when no character can
// begin there: a first half without a second half after it.
std::size_t characterEnd(std::string_view bytes, std::size_t at) {
  if (!isLeadByte(static_cast<unsigned char>(bytes[at]))) return at + 1;
  if (at + 1 < bytes.size() && isTrailByte(static_cast<unsigned char>(bytes[at + 1]))) return at + 2;
  return std::string_view::npos;
}

// Where what is shown of the kept part begins, from 1 on: the part holds one
// byte more than is shown. A line start is best; else a character start
// that a byte standing alone shows (LF and every byte below 0x40 do, since
// no double-byte character holds one); each only where it leaves something
// to show.
std::size_t shownStart(std::string_view part) {
  if (std::size_t lf = part.find('\n'); lf != std::string_view::npos && lf + 1 < part.size()) return lf + 1;
  for (std::size_t at = 0; at + 1 < part.size(); ++at)
    if (static_cast<unsigned char>(part[at]) < 0x40) return at + 1;
  // No such byte: the part's first byte may be the second half of a
  // character, so a character begins at its first byte or at its second.
  // Both readings go on, a character at a time, the one behind first. Where
  // they meet, a character begins either way. A reading that meets a first
  // half without its second half (a text ends on a whole character) is
  // wrong, and the other one is right.
  std::size_t fromFirst = 0, fromSecond = 1;
  bool lastAloneFromFirst = false;
  while (fromFirst != fromSecond) {
    bool firstBehind = fromFirst < fromSecond;
    std::size_t& behind = firstBehind ? fromFirst : fromSecond;
    std::size_t end = characterEnd(part, behind);
    // Right from the first byte, that reading's first character ends at 2:
    // at 1 both would have met.
    if (end == std::string_view::npos) return firstBehind ? 1 : 2;
    if (end == part.size() && end == behind + 1) lastAloneFromFirst = firstBehind;
    behind = end;
  }
  if (fromFirst < part.size()) return fromFirst;
  // They meet only at the end, in a part of first halves up to a last byte
  // from 0x40 to 0x80 that either reading can take. That byte is read alone,
  // a letter or a sign, rather than as the second half of one of the rarer
  // characters whose second half lies below 0x81.
  return lastAloneFromFirst ? 2 : 1;
}

}  // namespace

std::string OutputTail::text() const {
  if (dropped_ == 0 && kept_.size() <= keep_) return kept_;
  std::string_view part = kept_;
  std::uint64_t notShown = dropped_;
  if (part.size() > keep_ + 1) {
    notShown += part.size() - (keep_ + 1);
    part.remove_prefix(part.size() - (keep_ + 1));
  }
  std::size_t start = shownStart(part);
  notShown += start;
  part.remove_prefix(start);
  return "（前面 " + std::to_string(notShown) + " 字节的输出未保留）\r\n" + std::string(part);
}

const Worker& consoleCommandWorker() { return consoleWorker; }

void onRunCommandClicked() {
  if (commandRunning) {
    consoleWorker.requestStop();
    return;
  }
  ControlRef output = mainWindow[MainControl::编辑框_命令返回];
  if (!hasValidCurrentDevice()) {
    output.setText(kNoDevice);
    return;
  }
  std::string arguments = consoleArguments(mainWindow[MainControl::编辑框_命令].text());
  if (arguments.empty()) {
    output.setText(kEmptyCommand);
    return;
  }
  {
    std::lock_guard lock(pendingMutex);
    pendingArguments = std::move(arguments);
  }
  // Before the worker starts, so that its own write of 执行 comes after.
  commandRunning = true;
  runButton().setText(kStop);
  consoleWorker = startWorker(runConsoleCommand, currentDeviceIndex);
  if (!consoleWorker) {
    commandRunning = false;
    runButton().setText(kRun);
  }
}
