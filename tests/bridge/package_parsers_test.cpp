/*
 * Tests the pure parsers behind the package commands. parsePackageList reads "package:/path=name"
 * lines. findLauncherActivityInDump searches dumpsys output, first with a pattern built from the
 * package name, which is not escaped, then with text searches. findLauncherActivityInMonkey reads
 * a monkey listing. activityStarted judges am start output together with its exit code.
 */
#include "bridge/package_parsers.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/files.h"

namespace {

using Texts = std::vector<std::string>;

Texts texts(const Array1<std::string>& a) { return Texts(a.begin(), a.end()); }

TEST(PackageListParser, Cases) {
  struct Case {
    const char* name;
    std::string output;
    Texts paths;
    // The parser takes the text after "package:/" up to "apk=" as the path, keeping "apk", and the
    // rest of the line as the name.
    Texts names;
  } cases[] = {
      {"recorded listing", readFixture("pm_list_packages_all.txt"),
       {"system/app/Bluetooth/Bluetooth.apk", "system/priv-app/Settings/Settings.apk",
        "data/app/com.example.notes-1/base.apk", "data/app/com.example.maps-2/base.apk"},
       {"com.android.bluetooth", "com.android.settings", "com.example.notes", "com.example.maps"}},
      {"user package", "package:/data/app/com.example-1/base.apk=com.example\r\n",
       {"data/app/com.example-1/base.apk"}, {"com.example"}},
      {"system package", "package:/system/app/Foo/Foo.apk=com.foo\r\n", {"system/app/Foo/Foo.apk"}, {"com.foo"}},
      {"last line without line end", "package:/system/app/Foo/Foo.apk=com.foo", {"system/app/Foo/Foo.apk"},
       {"com.foo"}},
      {"lone LF", "package:/a/A.apk=com.a\npackage:/b/B.apk=com.b\n", {"a/A.apk", "b/B.apk"}, {"com.a", "com.b"}},
      // A line without "apk=" runs on into the next entry.
      {"path spanning two lines", "package:/data/app/x\r\npackage:/data/app/y/base.apk=com.y\r\n",
       {"data/app/x\r\npackage:/data/app/y/base.apk"}, {"com.y"}},
      {"empty output", "", {}, {}},
      {"no entry", "Error: unknown option -q\r\n", {}, {}},
  };
  for (const Case& c : cases) {
    Array1<std::string> paths, names;
    // The count equals the number of names appended.
    EXPECT_EQ(parsePackageList(c.output, paths, names), static_cast<int>(c.names.size())) << c.name;
    EXPECT_EQ(texts(paths), c.paths) << c.name;
    EXPECT_EQ(texts(names), c.names) << c.name;
  }
}

TEST(PackageListParser, AppendsAfterWhatTheArraysHold) {
  Array1<std::string> paths, names;
  paths.append("p0");
  names.append("n0");
  EXPECT_EQ(parsePackageList(readFixture("pm_list_packages_system.txt"), paths, names), 2);
  EXPECT_EQ(texts(paths), (Texts{"p0", "system/app/Bluetooth/Bluetooth.apk", "system/priv-app/Settings/Settings.apk"}));
  EXPECT_EQ(texts(names), (Texts{"n0", "com.android.bluetooth", "com.android.settings"}));
  // Empty output appends nothing and returns 0, leaving the earlier entries in place.
  EXPECT_EQ(parsePackageList("", paths, names), 0);
  EXPECT_EQ(paths.size(), 3);
  EXPECT_EQ(names.size(), 3);
}

// Builds a dumpsys fragment: the MAIN heading, a "hash1 package/.MainActivity filter hash2" line,
// then the action and launcher-category lines joined by between. This lets cases vary the hash
// lengths, the package and the white space.
std::string launcherFilter(const std::string& package, const std::string& hash1, const std::string& hash2,
                           const std::string& between = "\r\n          ") {
  return "Activity Resolver Table:\r\n  Non-Data Actions:\r\n      android.intent.action.MAIN:\r\n"
         "        " + hash1 + " " + package + "/.MainActivity filter " + hash2 + between +
         "Action: \"android.intent.action.MAIN\"" + between +
         "Category: \"android.intent.category.LAUNCHER\"\r\n";
}

TEST(DumpLookup, Cases) {
  struct Case {
    const char* name;
    std::string output;
    std::string package;
    // The pattern accepts filter words of 5 to 10 characters. Otherwise three text searches follow
    // in order: the first "package/" line after the "action.MAIN:" heading, then a "package/...
    // filter" line, then any "package/" line that has a line end. A CR before the line end is not
    // part of the result, and a line without a line end gives "".
    std::string want;
  } cases[] = {
      {"recorded launcher filter", readFixture("dumpsys_package_filter.txt"), "com.example.notes", ".MainActivity"},
      {"recorded legacy dump, first fallback", readFixture("dumpsys_package_legacy.txt"), "com.example.legacy",
       ".Launcher"},
      {"any white space between the filter lines", launcherFilter("com.a", "abcde", "0123456789", " \t "), "com.a",
       ".MainActivity"},
      {"words of 5 and 10 characters", launcherFilter("com.a", "abcde", "0123456789"), "com.a", ".MainActivity"},
      // The dots of the package are not escaped.
      {"unescaped dots", launcherFilter("comXa", "5d1c0a2", "8e3f1b7"), "com.a", ".MainActivity"},
      // A filter word of 4 or 11 characters is not the filter line: the
      // text search after "action.MAIN:" decides, and stops at " filter".
      {"hash of 4 characters", launcherFilter("com.a", "5d1c", "8e3f1b7"), "com.a", ".MainActivity"},
      {"filter word of 11 characters", launcherFilter("com.a", "5d1c0a2", "8e3f1b70123"), "com.a",
       ".MainActivity"},
      {"launcher category after another one",
       "      android.intent.action.MAIN:\r\n        1c5a2b0 com.a/.Settings filter 6d7b329\r\n"
       "          Action: \"android.intent.action.MAIN\"\r\n"
       "          Category: \"android.intent.category.DEFAULT\"\r\n"
       "          Category: \"android.intent.category.LAUNCHER\"\r\n",
       "com.a", ".Settings"},
      {"hash of 4 characters, no MAIN heading",
       "        5d1c com.a/.Main filter 8e3f1b7\r\n          Action: \"android.intent.action.MAIN\"\r\n", "com.a",
       ".Main"},
      {"first fallback, CR CR LF", "      android.intent.action.MAIN:\r\n        41a7 com.a/.Home\r\r\n", "com.a",
       ".Home"},
      {"first fallback takes the package after the heading",
       "        1 com.a/.Early\r\n      android.intent.action.MAIN:\r\n        2 com.a/.Home\r\n", "com.a",
       ".Home"},
      {"first fallback finds nothing after the heading, third finds the line",
       "        1 com.a/.Early\r\n      android.intent.action.MAIN:\r\n", "com.a", ".Early"},
      {"second fallback", "        7a90c13 com.a/.Sync filter 2b44e0d\r\n", "com.a", ".Sync"},
      {"third fallback, CR CR LF", "        41a7 com.a/.Only\r\r\n", "com.a", ".Only"},
      {"third fallback without a line end", "        41a7 com.a/.Only", "com.a", ""},
      {"other package only", readFixture("dumpsys_package_filter.txt"), "com.other", ""},
      {"empty dump", "", "com.a", ""},
      // A package that breaks the pattern ends the lookup before the text searches.
      {"package that does not compile", "        1 com(a/.Main filter 2\r\n", "com(a", ""},
  };
  // Each case returns the activity with its leading dot, or "".
  for (const Case& c : cases) EXPECT_EQ(findLauncherActivityInDump(c.output, c.package), c.want) << c.name;
}

TEST(MonkeyLookup, Cases) {
  std::string monkey = readFixture("monkey_launchers.txt");
  struct Case {
    const char* name;
    std::string output;
    std::string package;
    // Absent when the listing does not name the package. It is an empty string when the package
    // does not compile as a pattern, so callers can tell the two apart.
    std::optional<std::string> want;
  } cases[] = {
      {"named package", monkey, "com.example.notes", "com.example.notes.MainActivity"},
      {"first 'Using' line counts", monkey, "com.android.settings", "com.android.settings.Settings"},
      {"dot as a wildcard", monkey, "com.example.note.", "com.example.notes.MainActivity"},
      {"package not named", monkey, "com.example.maps", std::nullopt},
      {"a prefix of a named package", monkey, "com.example", std::nullopt},
      {"no listing", "", "com.a", std::nullopt},
      {"package that does not compile", monkey, "com.a(", std::string()},
  };
  for (const Case& c : cases) EXPECT_EQ(findLauncherActivityInMonkey(c.output, c.package), c.want) << c.name;
}

TEST(ActivityStartResult, Cases) {
  struct Case {
    const char* output;
    unsigned exitCode;
    // A start fails on a non-zero exit or on a capitalised "Error:" line. Lower-case "error:
    // device offline" with exit 0 counts as started.
    bool want;
  } cases[] = {
      {"Starting: Intent { cmp=com.a/.Main }\r\n", 0, true},
      {"Starting: Intent { cmp=com.a/.Nope }\r\nError type 3\r\nError: Activity class does not exist.\r\n", 0, false},
      {"error: device offline\r\n", 0, true},
      {"", 1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(activityStarted(c.output, c.exitCode), c.want) << c.output;
}

}  // namespace
