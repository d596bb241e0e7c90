// Reading package lists and launcher activities out of what adb prints. Pure
// text routines; the AdbClient operations run adb and hand the output here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/array1.h"

// Appends one entry per match of the "pm list packages -f" listing: the
// package file's path without its leading "/" to `apkPaths` and the package
// to `packageNames` (note the order: paths first). Returns the number appended.
int parsePackageList(std::string_view text, Array1<std::string>& apkPaths,
                     Array1<std::string>& packageNames);

// The launcher activity of `package` in its "dumpsys package" output: the
// class of its MAIN/LAUNCHER filter, else the text searches that find the
// class on older dump layouts; "" when none finds it.
std::string findLauncherActivityInDump(std::string_view output, std::string_view package);

// The main activity that the monkey listing names for `package`; nullopt when
// the listing does not name it (the dump is the next place to look).
std::optional<std::string> findLauncherActivityInMonkey(std::string_view output,
                                                        std::string_view package);

// The device accepted "am start": exit code 0 and no "Error:" in the output.
bool activityStarted(std::string_view output, unsigned exitCode);
