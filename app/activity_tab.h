// The tab "Activity": which activity is in the foreground of the selected
// device, and starting an activity named as package/class.
//
// Each button starts a worker of its own; several may run at once and the
// last one to finish writes last. Android 10 and later print no
// "mFocusedActivity" line, so when the foreground query finds none a second
// query asks for the resumed activity ("mResumedActivity: " up to Android 10,
// "topResumedActivity=" from Android 11) and fills the field from it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workers.h"

// package/class of every "mFocusedActivity: ActivityRecord{...}" in text, in order.
std::vector<std::string> focusedActivities(std::string_view text);
// package/class of the resumed activity of a newer dump: the first
// "topResumedActivity=" record, else the first "mResumedActivity: " one; ""
// for none.
std::string resumedActivity(std::string_view text);
// The number of focused-activity matches in text; when there is one or more,
// the first is written into the package/class field.
int parseFocusedActivity(std::string_view text);

// What the start runs for the text of the package/class field: "shell am
// start -n " + package + "/" + class; nullopt when the field does not split
// into the two. Command words pasted in front ("adb shell am start -n") are
// dropped first.
std::optional<std::string> startActivityArguments(std::string_view field);

// The worker that either button started last; empty before. UI thread.
const Worker& latestActivityWorker();

void queryForegroundActivity(int deviceIndex);
void startActivityFromField(int deviceIndex);
