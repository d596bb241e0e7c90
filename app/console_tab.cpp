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

namespace {

// In code page 936 a byte from 0x81 to 0xFE opens a character of two bytes
// whose second byte lies from 0x40 to 0xFE, 0x7F aside; any other byte is a
// character by itself, and so is a first half without a second half after it.
bool isLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool isTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

std::size_t characterEnd(std::string_view bytes, std::size_t at) {
  if (isLeadByte(static_cast<unsigned char>(bytes[at])) && at + 1 < bytes.size() &&
      isTrailByte(static_cast<unsigned char>(bytes[at + 1])))
    return at + 2;
  return at + 1;
}

// The first character start at or after `at`, reading on from the character
// start `from`.
std::size_t characterStartFrom(std::string_view bytes, std::size_t from, std::size_t at) {
  while (from < at) from = characterEnd(bytes, from);
  return from;
}

// Where what is shown of the kept part begins, from 1 on: the part holds one
// byte more than is shown. A line start, where a byte other than CR and LF
// follows it: one with only the last line's end after it shows nothing.
// Else the part's first character start from 1 on, which only the reading
// from the text's first byte knows: a long run of double-byte characters
// reads as whole characters from its second byte as well, and a text cut
// inside a character ends on a lone first half either way.
std::size_t shownStart(std::string_view part, std::size_t characterStart) {
  if (std::size_t lf = part.find('\n');
      lf != std::string_view::npos && part.find_first_not_of("\r\n", lf + 1) != std::string_view::npos)
    return lf + 1;
  return characterStart;
}

}  // namespace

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
    // The bytes that go are the last to tell where a character begins.
    firstCharacter_ = characterStartFrom(kept_, firstCharacter_, cut) - cut;
    kept_.erase(0, cut);
    dropped_ += cut;
  }
}

std::string OutputTail::text() const {
  if (dropped_ == 0 && kept_.size() <= keep_) return kept_;
  std::string_view part = kept_;
  std::uint64_t notShown = dropped_;
  std::size_t from = part.size() - (keep_ + 1);
  part.remove_prefix(from);
  std::size_t start = shownStart(part, characterStartFrom(kept_, firstCharacter_, from + 1) - from);
  notShown += from + start;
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
