/*
 * Tests the AdbClient package commands against a scripted FakeAdb: the three package listings, the
 * launcher-activity lookups by dumpsys and by probe, and starting an activity. Each case checks
 * both the returned value and exactly which adb runs happened. An offline device runs nothing. The
 * probe lookup first runs monkey and falls back to dumpsys only when the listing lacks the
 * package. It also writes the listing to a fixed file, so its test creates any missing folders for
 * that file and removes them again afterwards.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>

#include "query_test_support.h"

namespace {

using namespace query_test;

using Texts = std::vector<std::string>;
// Copies an Array1 into a vector so whole arrays compare in one EXPECT_EQ.
Texts texts(const Array1<std::string>& a) { return Texts(a.begin(), a.end()); }

using ListOperation =
    int (AdbClient::*)(const DeviceRecord&, Array1<std::string>&, Array1<std::string>&);

// Pairs one listing method with the adb command it must run, the fixture that answers it, and the
// names and paths it should append.
struct ListCase {
  const char* name;
  ListOperation run;
  const char* args;
  const char* fixture;
  Texts names;
  Texts paths;
};

// The three methods differ only in the pm flags they pass. Paths appear without the leading slash
// of pm's "package:/" form.
const ListCase kLists[] = {
    {"all", &AdbClient::listAllPackages, "-s SER1 shell pm list packages -f", "pm_list_packages_all.txt",
     {"com.android.bluetooth", "com.android.settings", "com.example.notes", "com.example.maps"},
     {"system/app/Bluetooth/Bluetooth.apk", "system/priv-app/Settings/Settings.apk",
      "data/app/com.example.notes-1/base.apk", "data/app/com.example.maps-2/base.apk"}},
    {"system", &AdbClient::listSystemPackages, "-s SER1 shell pm list packages -s -f", "pm_list_packages_system.txt",
     {"com.android.bluetooth", "com.android.settings"},
     {"system/app/Bluetooth/Bluetooth.apk", "system/priv-app/Settings/Settings.apk"}},
    {"third party", &AdbClient::listThirdPartyPackages, "-s SER1 shell pm list packages -3 -f",
     "pm_list_packages_third_party.txt", {"com.example.notes", "com.example.maps"},
     {"data/app/com.example.notes-1/base.apk", "data/app/com.example.maps-2/base.apk"}},
};

TEST(PackageCommand, ListsAppendToTheCallersArrays) {
  for (const ListCase& c : kLists) {
    FakeAdb fake;
    fake.on(c.args, Reply().outFile(fixturePath(c.fixture)));
    AdbClient client = clientOfFake();
    Array1<std::string> names, paths;
    // The pre-filled arrays show that the listings append after what the caller holds.
    names.append("kept");
    paths.append("kept/base.apk");
    // The method is called through its member pointer. The count covers only the new entries, not
    // the "kept" ones.
    EXPECT_EQ((client.*c.run)(device("SER1"), names, paths), static_cast<int>(c.names.size())) << c.name;
    Texts wantNames{"kept"}, wantPaths{"kept/base.apk"};
    wantNames.insert(wantNames.end(), c.names.begin(), c.names.end());
    wantPaths.insert(wantPaths.end(), c.paths.begin(), c.paths.end());
    EXPECT_EQ(texts(names), wantNames) << c.name;
    EXPECT_EQ(texts(paths), wantPaths) << c.name;
    EXPECT_EQ(loggedArgs(fake), (Args{c.args})) << c.name;
  }
}

TEST(PackageCommand, ListFailuresLeaveTheArraysAlone) {
  for (const ListCase& c : kLists) {
    struct Failure {
      const char* name;
      DeviceRecord device;
      Reply reply;
      // Expected adb runs: 0 when the device is offline, 1 otherwise.
      int runs;
    } failures[] = {
        {"offline", device("SER1", 0), Reply().outFile(fixturePath(c.fixture)), 0},
        {"exit 1", device("SER1"), Reply().outFile(fixturePath(c.fixture)).exit(1), 1},
        {"empty listing", device("SER1"), Reply(), 1},
    };
    for (const Failure& f : failures) {
      FakeAdb fake;
      fake.on(c.args, f.reply);
      AdbClient client = clientOfFake();
      Array1<std::string> names, paths;
      names.append("kept");
      // Every failure returns 0, leaves names as they were and adds no path.
      EXPECT_EQ((client.*c.run)(f.device, names, paths), 0) << c.name << ", " << f.name;
      EXPECT_EQ(texts(names), Texts{"kept"}) << c.name << ", " << f.name;
      EXPECT_TRUE(paths.empty()) << c.name << ", " << f.name;
      EXPECT_EQ(fake.runCount(c.args), f.runs) << c.name << ", " << f.name;
    }
  }
}

TEST(PackageCommand, DumpLookup) {
  struct Case {
    const char* name;
    const char* package;
    Reply dump;
    DeviceRecord device;
    // The activity as the dump gives it after the slash, keeping its leading dot; "" when nothing
    // is found or the call fails.
    std::string want;
    int runs;
  } cases[] = {
      {"launcher filter", "com.example.notes", Reply().outFile(fixturePath("dumpsys_package_filter.txt")),
       device("SER1"), ".MainActivity", 1},
      {"legacy dump", "com.example.legacy", Reply().outFile(fixturePath("dumpsys_package_legacy.txt")),
       device("SER1"), ".Launcher", 1},
      {"empty dump", "com.example.notes", Reply(), device("SER1"), "", 1},
      {"exit 1", "com.example.notes", Reply().outFile(fixturePath("dumpsys_package_filter.txt")).exit(1),
       device("SER1"), "", 1},
      {"offline", "com.example.notes", Reply().outFile(fixturePath("dumpsys_package_filter.txt")),
       device("SER1", 0), "", 0},
  };
  for (const Case& c : cases) {
    FakeAdb fake;
    std::string args = std::string("-s SER1 shell dumpsys package ") + c.package;
    fake.on(args, c.dump);
    AdbClient client = clientOfFake();
    EXPECT_EQ(client.findLauncherActivityByDumpsys(c.device, c.package), c.want) << c.name;
    EXPECT_EQ(fake.runCount(args), c.runs) << c.name;
    // No adb call outside the scripted command was made.
    EXPECT_TRUE(fake.unscriptedRuns().empty()) << c.name;
  }
}

// The probe leaves the monkey listing in this fixed file.
constexpr const char* kProbeFolder = "C:\\Users\\Administrator\\Desktop";
constexpr const char* kProbeFile = "C:\\Users\\Administrator\\Desktop\\main.txt";
// The one command each probe runs; its scripted output is the listing the lookups read.
constexpr const char* kMonkeyArgs = "-s SER1 shell monkey -c android.intent.category.LAUNCHER -v -v -v 0";

bool folderExists(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  // True only for an existing directory, not for a file of that name.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Folders a test made for the probe file: removed again, with the file, however the test ends.
struct MadeFolders {
  // Holds only folders this test created, in creation order.
  std::vector<std::string> folders;
  MadeFolders() = default;
  MadeFolders(const MadeFolders&) = delete;
  MadeFolders& operator=(const MadeFolders&) = delete;
  ~MadeFolders() {
    // If nothing was created, the probe file is left in place.
    if (folders.empty()) return;
    DeleteFileA(kProbeFile);
    // The file is deleted first and the folders are removed innermost first, because
    // RemoveDirectoryA cannot remove a folder that still holds anything.
    for (auto f = folders.rbegin(); f != folders.rend(); ++f) RemoveDirectoryA(f->c_str());
  }
};

// Every probe of this test program runs inside this one test. The App tab's
// tests probe too; ctest runs them apart from this one (a resource lock in
// tests/CMakeLists.txt), so that no other process writes the probe file
// while it is checked.
TEST(PackageCommand, ProbeLookup) {
  const std::string monkey = readFixture("monkey_launchers.txt");
  const std::string dumpArgs = "-s SER1 shell dumpsys package ";
  struct Case {
    const char* name;
    const char* package;
    DeviceRecord device;
    Reply probe;
    std::string want;
    // The adb runs expected, in order. A failed or empty monkey listing gives "" without a dumpsys
    // fallback.
    Args runs;
  } cases[] = {
      {"the listing names the package", "com.example.notes", device("SER1"), Reply().out(monkey),
       "com.example.notes.MainActivity", {kMonkeyArgs}},
      {"the dump finds what the listing lacks", "com.example.legacy", device("SER1"), Reply().out(monkey),
       ".Launcher", {kMonkeyArgs, dumpArgs + "com.example.legacy"}},
      {"nobody finds it", "com.example.maps", device("SER1"), Reply().out(monkey), "",
       {kMonkeyArgs, dumpArgs + "com.example.maps"}},
      {"empty listing", "com.example.notes", device("SER1"), Reply(), "", {kMonkeyArgs}},
      {"monkey fails", "com.example.notes", device("SER1"), Reply().out(monkey).exit(1), "", {kMonkeyArgs}},
      {"offline", "com.example.notes", device("SER1", 0), Reply().out(monkey), "", {}},
  };
  for (const Case& c : cases) {
    FakeAdb fake;
    fake.on(kMonkeyArgs, c.probe);
    // Dump replies are scripted for every case, but only cases whose listing lacks the package
    // reach them.
    fake.on(dumpArgs + "com.example.legacy", Reply().outFile(fixturePath("dumpsys_package_legacy.txt")));
    fake.on(dumpArgs + "com.example.maps", Reply().out("Unable to find package: com.example.maps\r\n"));
    AdbClient client = clientOfFake();
    EXPECT_EQ(client.findLauncherActivity(c.device, c.package), c.want) << c.name;
    EXPECT_EQ(loggedArgs(fake), c.runs) << c.name;
  }

  // Where the fixed folder is missing (as under Wine), the probe cannot
  // write its file and still finds the activity.
  MadeFolders made;
  if (!folderExists(kProbeFolder)) {
    // The file must not exist yet; otherwise the check after the probe would show nothing.
    ASSERT_TRUE(GetFileAttributesA(kProbeFile) == INVALID_FILE_ATTRIBUTES);
    FakeAdb fake;
    fake.on(kMonkeyArgs, Reply().out(monkey));
    AdbClient client = clientOfFake();
    EXPECT_EQ(client.findLauncherActivity(device("SER1"), "com.example.notes"), "com.example.notes.MainActivity");
    EXPECT_TRUE(GetFileAttributesA(kProbeFile) == INVALID_FILE_ATTRIBUTES);
    for (const char* folder : {"C:\\Users", "C:\\Users\\Administrator", kProbeFolder})
      if (!folderExists(folder) && CreateDirectoryA(folder, nullptr)) made.folders.push_back(folder);
    ASSERT_TRUE(folderExists(kProbeFolder));
  }

  // With the folder there, every probe that got a listing rewrites the file.
  {
    FakeAdb fake;
    // Replies to the same command are served one per run, in this order.
    fake.on(kMonkeyArgs)
        .reply(Reply().out(monkey))
        .reply(Reply().out("// shorter listing\r\n"))
        .reply(Reply())
        .reply(Reply().out(monkey).exit(1));
    // The shorter listing does not name the package, so the lookup falls back to this empty dump
    // and returns "".
    fake.on(dumpArgs + "com.example.notes", Reply());
    AdbClient client = clientOfFake();
    EXPECT_EQ(client.findLauncherActivity(device("SER1"), "com.example.notes"), "com.example.notes.MainActivity");
    EXPECT_EQ(readFileBytes(kProbeFile), monkey);
    EXPECT_EQ(client.findLauncherActivity(device("SER1"), "com.example.notes"), "");
    // The shorter listing replaces the whole file, not just its start.
    EXPECT_EQ(readFileBytes(kProbeFile), "// shorter listing\r\n");
    // An empty listing ends the probe before the file is written.
    EXPECT_EQ(client.findLauncherActivity(device("SER1"), "com.example.notes"), "");
    EXPECT_EQ(readFileBytes(kProbeFile), "// shorter listing\r\n");
    // A failed listing and a device that is not online leave it alone too.
    EXPECT_EQ(client.findLauncherActivity(device("SER1"), "com.example.notes"), "");
    EXPECT_EQ(client.findLauncherActivity(device("SER1", 0), "com.example.notes"), "");
    EXPECT_EQ(readFileBytes(kProbeFile), "// shorter listing\r\n");
    // Four runs: the offline lookup started no monkey run.
    EXPECT_EQ(fake.runCount(kMonkeyArgs), 4);
  }
}

TEST(PackageCommand, StartActivity) {
  // The command joins the package and the activity with a slash.
  const char* args = "-s SER1 shell am start -n com.example.notes/.MainActivity";
  struct Case {
    const char* name;
    DeviceRecord device;
    Reply reply;
    bool want;
    int runs;
  } cases[] = {
      {"started", device("SER1"), Reply().out("Starting: Intent { cmp=com.example.notes/.MainActivity }\r\n"), true,
       1},
      {"Error: with exit 0", device("SER1"),
       Reply().out("Starting: Intent { cmp=com.example.notes/.MainActivity }\r\nError type 3\r\n"
                   "Error: Activity class {com.example.notes/com.example.notes.MainActivity} does not exist.\r\n"),
       false, 1},
      {"exit 1", device("SER1"), Reply().out("error: device offline\r\n").exit(1), false, 1},
      {"offline", device("SER1", 0), Reply(), false, 0},
  };
  for (const Case& c : cases) {
    FakeAdb fake;
    fake.on(args, c.reply);
    AdbClient client = clientOfFake();
    EXPECT_EQ(client.startActivity(c.device, "com.example.notes", ".MainActivity"), c.want) << c.name;
    EXPECT_EQ(fake.runCount(args), c.runs) << c.name;
    EXPECT_TRUE(fake.unscriptedRuns().empty()) << c.name;
  }
}

}  // namespace
