/*
 * Tests the filter conversion and the open and save file dialogs by showing real dialogs. A
 * DialogDriver is created before each dialog call with the file name to enter. After the call,
 * finish() returns what the dialog showed: its title, its filter items and the selected filter.
 * Each dialog test first sets a known current directory and then checks whether the call put it
 * back. KeepDirectory restores the test program's own directory afterwards.
 */
#include "bridge/file_dialogs.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <dlgs.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/runtime.h"
#include "platform/wide.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/files.h"

namespace {

// A new folder inside the temporary one.
std::string folderIn(const TempDir& temp, const char* name) {
  // CreateDirectoryA's result is not checked here. The later SetCurrentDirectoryA assertions fail
  // if the folder is missing.
  std::string path = temp.file(name);
  CreateDirectoryA(path.c_str(), nullptr);
  return path;
}

std::string currentDirectory() {
  char dir[MAX_PATH];
  // GetCurrentDirectoryA returns the length without the terminator, so the string holds exactly
  // the path.
  DWORD n = GetCurrentDirectoryA(sizeof dir, dir);
  return std::string(dir, n);
}

// Keeps the test program's current directory whatever a case does to it.
struct KeepDirectory {
  // The directory is saved at construction. The destructor restores it even when an ASSERT returns
  // early from the test.
  std::string saved = currentDirectory();
  ~KeepDirectory() { SetCurrentDirectoryA(saved.c_str()); }
};

TEST(FileDialogs, FilterTextBecomesZeroSeparatedFields) {
  struct Case {
    // dialogFilter turns each '|' into a zero byte and adds zeros until the text ends in two. A
    // trailing '|' supplies one of them: "a|*.a|" gives 7 bytes, and "apk (*.apk)|*.apk" gives
    // 11+1+5+2 = 19. An empty filter stays empty.
    std::string filter, want;
  } cases[] = {
      {"apk (*.apk)|*.apk", std::string("apk (*.apk)\0*.apk\0\0", 19)},
      {"所有文件(*.*)|*.*", std::string("所有文件(*.*)") + '\0' + "*.*" + '\0' + '\0'},
      {"a|*.a|", std::string("a\0*.a\0\0", 7)},
      {"a||b", std::string("a\0\0b\0\0", 6)},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(dialogFilter(c.filter), c.want) << c.filter;
}

TEST(FileDialogs, OpenGivesTheChosenPathAndSetsTheCurrentDirectoryBackUnlessKept) {
  for (bool keepCurrentDir : {false, true}) {
    SCOPED_TRACE(keepCurrentDir ? "kept" : "set back");
    TempDir temp("open");
    KeepDirectory keep;  // set back before the folder goes
    std::string home = folderIn(temp, "home"), other = folderIn(temp, "other");
    writeFileBytes(other + "\\pick.apk", "");
    // The test starts in home and the dialog browses other, so the directory after the call shows
    // whether it was put back.
    ASSERT_TRUE(SetCurrentDirectoryA(home.c_str()));

    DialogDriver driver("pick.apk");
    std::string chosen =
        openFileDialog(nullptr, other, "选择安装包", "apk (*.apk)|*.apk", keepCurrentDir);
    DialogView seen = driver.finish();
    ASSERT_TRUE(driver.found());
    EXPECT_EQ(chosen, other + "\\pick.apk");
    // The dialog itself moves to the folder it was browsing.
    EXPECT_EQ(currentDirectory(), keepCurrentDir ? other : home);
    EXPECT_EQ(seen.title, "选择安装包");
    std::vector<std::string> items = {"apk (*.apk)"};
    // Only the display name of each pair appears in the dialog's list; the pattern fields do not.
    EXPECT_EQ(seen.filterItems, items);
  }
}

TEST(FileDialogs, OpenWithDefaultsStartsInTheCurrentDirectory) {
  KeepDirectory keep;
  TempDir temp("defaults");
  writeFileBytes(temp.file("here.txt"), "");
  ASSERT_TRUE(SetCurrentDirectoryA(temp.path().c_str()));

  DialogDriver driver("here.txt");
  // With no arguments, the dialog uses its default title and all-files filter and starts in the
  // current directory.
  std::string chosen = openFileDialog();
  DialogView seen = driver.finish();
  ASSERT_TRUE(driver.found());
  EXPECT_EQ(chosen, temp.file("here.txt"));
  EXPECT_EQ(seen.title, "打开文件");
  std::vector<std::string> items = {"所有文件(*.*)"};
  EXPECT_EQ(seen.filterItems, items);
}

TEST(FileDialogs, SaveGivesTheEnteredPathAndPreselectsTheFilter) {
  KeepDirectory keep;
  TempDir temp("save");
  std::string home = folderIn(temp, "home"), other = folderIn(temp, "other");
  ASSERT_TRUE(SetCurrentDirectoryA(home.c_str()));

  DialogDriver driver("saved.png");
  // Filter index 2 picks the second pair, PNG, which the view reports at zero-based position 1.
  // The later call with index 0 leaves the first item selected.
  std::string chosen = saveFileDialog(nullptr, other, "保存图片", "BMP|*.bmp|PNG|*.png", 2);
  DialogView seen = driver.finish();
  ASSERT_TRUE(driver.found());
  EXPECT_EQ(chosen, other + "\\saved.png");
  // Saving also puts the current directory back.
  EXPECT_EQ(currentDirectory(), home);
  std::vector<std::string> items = {"BMP", "PNG"};
  EXPECT_EQ(seen.filterItems, items);
  EXPECT_EQ(seen.filterSelected, 1);

  DialogDriver second("again.txt");
  chosen = saveFileDialog(nullptr, other, "保存文件", "TXT文档(*.txt)|*.txt|所有文件(*.*)|*.*", 0);
  seen = second.finish();
  EXPECT_EQ(chosen, other + "\\again.txt");
  EXPECT_EQ(seen.filterSelected, 0);
}

TEST(FileDialogs, SetsBackACurrentDirectoryThatCodePage936CannotName) {
  TempDir temp("wide");
  KeepDirectory keep;  // set back before the folder goes
  std::string other = folderIn(temp, "other");
  writeFileBytes(other + "\\pick.apk", "");
  const std::wstring home = toWide(temp.path()) + L"\\Fran\u00e7ois \U0001F600";
  // The name holds characters that code page 936 cannot represent, so a restore through a narrow
  // string would not name this folder. The assert makes sure the test really covers that case.
  ASSERT_FALSE(fitsCodePage(home));
  ASSERT_TRUE(CreateDirectoryW(home.c_str(), nullptr));
  ASSERT_TRUE(SetCurrentDirectoryW(home.c_str()));

  DialogDriver driver("pick.apk");
  std::string chosen = openFileDialog(nullptr, other, "选择安装包", "apk (*.apk)|*.apk", false);
  driver.finish();
  ASSERT_TRUE(driver.found());
  EXPECT_EQ(chosen, other + "\\pick.apk");
  // Compared as wide text because the narrow form cannot hold this path.
  EXPECT_EQ(currentDirectoryWide(), home);
}

}  // namespace
