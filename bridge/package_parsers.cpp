#include "bridge/package_parsers.h"

#include "bridge/adb_output.h"
#include "bridge/common_routines.h"
#include "platform/regex.h"
#include "platform/text.h"

namespace {

// Stands for the package in the lookup patterns. The package goes in as it
// is: its dots stay wildcards, which never hurts a real package name.
constexpr std::string_view kPackagePlaceholder = "包名";
constexpr std::string_view kFilterMark = " filter";

std::string withPackage(std::string_view pattern, std::string_view package) {
  return text::replaceAll(pattern, kPackagePlaceholder, package);
}

// The first match's group 1; nullopt without a match, "" when the pattern does not compile.
std::optional<std::string> firstGroup(std::string_view pattern, std::string_view subject) {
  Regex regex(pattern);
  if (!regex.valid()) return std::string();
  std::vector<RegexMatch> matches = regex.findAll(subject);
  if (matches.empty()) return std::nullopt;
  return matches[0].group(1);
}

}  // namespace

int parsePackageList(std::string_view text, Array1<std::string>& apkPaths,
                     Array1<std::string>& packageNames) {
  Regex entry(R"(package:/(.*?)apk=(\S+))");
  if (!entry.valid()) return 0;
  std::vector<RegexMatch> matches = entry.findAll(text);
  for (const RegexMatch& m : matches) {
    apkPaths.append(m.group(1) + "apk");
    packageNames.append(m.group(2));
  }
  return static_cast<int>(matches.size());
}

std::string findLauncherActivityInDump(std::string_view output, std::string_view package) {
  if (output.empty()) return "";
  std::string pattern = withPackage(
      R"( \w{5,10} 包名/(\S+) filter \w{5,10}\s+Action: "android\.intent\.action\.MAIN"\s+Category: "android\.intent\.category\.LAUNCHER")",
      package);
  std::optional<std::string> byFilter = firstGroup(pattern, output);
  if (byFilter) return *byFilter;

  std::string prefix(package);
  prefix += '/';
  int mainAction = text::find(output, "action.MAIN:");
  if (mainAction != -1) {
    std::string activity = withoutFinalCr(textBetween(output, prefix, kCrLf, mainAction));
    // Newer dumps go on after the class with " filter" and the filter's
    // hash; that tail is no part of the class.
    int filter = text::find(activity, kFilterMark);
    if (filter != -1) activity.resize(static_cast<size_t>(filter - 1));
    if (!activity.empty()) return activity;
  }
  std::string activity = textBetween(output, prefix, kFilterMark);
  if (!activity.empty()) return activity;
  return withoutFinalCr(textBetween(output, prefix, kCrLf));
}

std::optional<std::string> findLauncherActivityInMonkey(std::string_view output,
                                                        std::string_view package) {
  return firstGroup(withPackage(R"(Using main activity (\S+) \(from package 包名\))", package), output);
}

bool activityStarted(std::string_view output, unsigned exitCode) {
  return exitCode == 0 && !text::contains(output, "Error:");
}
