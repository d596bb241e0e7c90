/*
 * Implements the Activity tab by building adb command strings, running them on workers for a
 * device index, and parsing dumpsys output with regular expressions. Each button handler starts a
 * worker with the current device index. The foreground query tries the focused-activity line first
 * and falls back to a resumed-activity query. Raw output or error text goes to one edit box, and
 * any package/class found goes into the field. The start path strips pasted command words from the
 * field, splits it at the slash and runs an am start command.
 */
#include "app/activity_tab.h"

#include "app/device_state.h"
#include "app/main_window.h"
#include "app/main_window_events.h"
#include "bridge/adb_client.h"
#include "platform/regex.h"
#include "platform/text.h"

namespace {

constexpr const char* kFocusedQuery = "shell dumpsys activity activities | grep mFocusedActivity";
// Groups 1 and 2 capture package and class, so "mFocusedActivity: ActivityRecord{a1 u0
// com.example/.Main t5}" yields "com.example/.Main".
constexpr const char* kFocusedPattern = "mFocusedActivity\\: ActivityRecord\\{\\S+ \\S+ (\\S+)/(\\S+) \\S+\\}";
// Matches both names that newer versions give the resumed activity.
constexpr const char* kResumedQuery = "shell dumpsys activity activities | grep ResumedActivity";
constexpr const char* kTopResumedPattern = "topResumedActivity=ActivityRecord\\{\\S+ \\S+ (\\S+)/(\\S+) \\S+\\}";
constexpr const char* kResumedPattern = "mResumedActivity: ActivityRecord\\{\\S+ \\S+ (\\S+)/(\\S+) \\S+\\}";
constexpr const char* kStartPrefix = "shell am start -n ";
constexpr const char* kBadField =
    "Activity： 包名与类名错误！ \r\n正确格式为：【包名/类名】com.tencent.mm/.ui.LauncherUI";

// Words of a pasted command line in front of package/class.
constexpr std::string_view kCommandWords[] = {"adb", "shell", "am", "start", "-n"};

// Touched only on the user-interface thread.
Worker latestWorker;

std::vector<std::string> componentsMatching(const char* pattern, std::string_view text) {
  std::vector<std::string> found;
  Regex regex(pattern);
  // A pattern that does not compile yields an empty list rather than failing.
  if (!regex.valid()) return found;
  for (const RegexMatch& m : regex.findAll(text)) found.push_back(m.group(1) + "/" + m.group(2));
  return found;
}

// The text after a leading command word and the blank behind it; nullopt
// when the text does not begin with one.
std::optional<std::string_view> afterCommandWord(std::string_view t) {
  for (std::string_view word : kCommandWords) {
    // Requiring t to be longer than the word keeps rest non-empty, so rest.front() below is
    // defined.
    if (t.size() <= word.size() || text::find(t.substr(0, word.size()), word, 1, true) != 1) continue;
    std::string_view rest = t.substr(word.size());
    if (rest.front() == ' ' || rest.starts_with("\xA1\xA1")) return rest;
  }
  return std::nullopt;
}

std::string withoutCommandWords(std::string_view field) {
  std::string t = text::trim(field);
  while (auto rest = afterCommandWord(t)) t = text::trim(*rest);
  return t;
}

ControlRef activityOutput() { return mainWindow[MainControl::编辑框EX2]; }
ControlRef activityField() { return mainWindow[MainControl::编辑框EX3]; }

}  // namespace

std::vector<std::string> focusedActivities(std::string_view text) {
  return componentsMatching(kFocusedPattern, text);
}

std::string resumedActivity(std::string_view text) {
  for (const char* pattern : {kTopResumedPattern, kResumedPattern}) {
    std::vector<std::string> found = componentsMatching(pattern, text);
    if (!found.empty()) return found.front();
  }
  return "";
}

int parseFocusedActivity(std::string_view text) {
  std::vector<std::string> found = focusedActivities(text);
  if (!found.empty()) activityField().setText(found.front());
  // The count lets the caller decide whether to fall back to the resumed-activity query.
  return static_cast<int>(found.size());
}

std::optional<std::string> startActivityArguments(std::string_view field) {
  std::vector<std::string> parts = text::split(withoutCommandWords(field), "/", 2);
  if (parts.size() != 2) return std::nullopt;
  return kStartPrefix + parts[0] + "/" + parts[1];
}

const Worker& latestActivityWorker() { return latestWorker; }

void onForegroundActivityClicked() {
  if (!hasValidCurrentDevice()) return;
  // The previous worker is not asked to stop; only the handle is replaced.
  latestWorker = startWorker(queryForegroundActivity, currentDeviceIndex);
}

void queryForegroundActivity(int deviceIndex) {
  DevicePtr device = deviceAt(deviceIndex);
  if (!device) return;
  std::string output, error;
  if (adbClient->runAdb(device->serial, kFocusedQuery, &output, nullptr, &error)) {
    activityOutput().setText(output);
    // A match has already filled the field, so no second query is needed.
    if (parseFocusedActivity(output) > 0) return;
  } else {
    // On versions without the line, grep finds nothing and exits with 1.
    activityOutput().setText(error);
  }
  // Reached after a failed query or one without a match; a stop request ends the worker before the
  // second adb run.
  if (stopRequested()) return;
  output.clear();
  error.clear();
  // The second query's output or error replaces whatever the first wrote into the box.
  if (!adbClient->runAdb(device->serial, kResumedQuery, &output, nullptr, &error)) {
    activityOutput().setText(error);
    return;
  }
  activityOutput().setText(output);
  std::string activity = resumedActivity(output);
  if (!activity.empty()) activityField().setText(activity);
}

void onStartActivityClicked() {
  if (!hasValidCurrentDevice()) return;
  latestWorker = startWorker(startActivityFromField, currentDeviceIndex);
}

void startActivityFromField(int deviceIndex) {
  DevicePtr device = deviceAt(deviceIndex);
  if (!device) return;
  std::optional<std::string> arguments = startActivityArguments(activityField().text());
  // An empty field, or one that does not split at a slash into two parts, shows the format message
  // instead of running anything.
  if (!arguments) {
    activityOutput().setText(kBadField);
    return;
  }
  std::string output, error;
  bool ok = adbClient->runAdb(device->serial, *arguments, &output, nullptr, &error);
  // The box shows the success output or the error text, whichever the run produced.
  activityOutput().setText(ok ? output : error);
}
