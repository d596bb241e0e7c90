#include "bridge/file_dialogs.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <dlgs.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/runtime.h"
#include "platform/wide.h"
#include "tests/support/files.h"

namespace {

// A new folder inside the temporary one.
std::string folderIn(const TempDir& temp, const char* name) {
  std::string path = temp.file(name);
  CreateDirectoryA(path.c_str(), nullptr);
  return path;
}

std::string currentDirectory() {
  char dir[MAX_PATH];
  DWORD n = GetCurrentDirectoryA(sizeof dir, dir);
  return std::string(dir, n);
}

// Keeps the test program's current directory whatever a case does to it.
struct KeepDirectory {
  std::string saved = currentDirectory();
  ~KeepDirectory() { SetCurrentDirectoryA(saved.c_str()); }
};

// What the driver saw in the dialog it closed.
struct DialogView {
  std::string title;
  std::vector<std::string> filterItems;
  int filterSelected = -1;
};

// Plays the user: finds this process's dialog window, reads its title and
// file-type list, types the file name and presses OK.
class DialogDriver {
 public:
  explicit DialogDriver(std::string fileName) : fileName_(std::move(fileName)) {
    thread_ = std::thread([this] { run(); });
  }
  ~DialogDriver() { thread_.join(); }
  DialogView finish() {
    thread_.join();
    thread_ = std::thread([] {});
    return view_;
  }
  bool found() const { return found_; }

 private:
  static BOOL CALLBACK collect(HWND w, LPARAM lp) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    char cls[64] = {};
    GetClassNameA(w, cls, sizeof cls);
    if (pid == GetCurrentProcessId() && std::string(cls) == "#32770" && IsWindowVisible(w)) {
      *reinterpret_cast<HWND*>(lp) = w;
      return FALSE;
    }
    return TRUE;
  }

  void run() {
    HWND dialog = nullptr;
    for (int i = 0; i < 300 && !dialog; ++i) {
      EnumWindows(collect, reinterpret_cast<LPARAM>(&dialog));
      if (!dialog) Sleep(50);
    }
    if (!dialog) return;
    found_ = true;
    Sleep(300);  // let the dialog fill its controls
    char title[256] = {};
    GetWindowTextA(dialog, title, sizeof title);
    view_.title = title;
    if (HWND types = GetDlgItem(dialog, cmb1)) {
      int n = static_cast<int>(SendMessageA(types, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        char item[256] = {};
        SendMessageA(types, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
        view_.filterItems.push_back(item);
      }
      view_.filterSelected = static_cast<int>(SendMessageA(types, CB_GETCURSEL, 0, 0));
    }
    HWND name = GetDlgItem(dialog, cmb13);
    if (!name) name = GetDlgItem(dialog, edt1);
    SetWindowTextA(name, fileName_.c_str());
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  }

  std::string fileName_;
  std::thread thread_;
  std::atomic<bool> found_{false};
  DialogView view_;
};

TEST(FileDialogs, FilterTextBecomesZeroSeparatedFields) {
  struct Case {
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
    EXPECT_EQ(seen.filterItems, items);
  }
}

TEST(FileDialogs, OpenWithDefaultsStartsInTheCurrentDirectory) {
  KeepDirectory keep;
  TempDir temp("defaults");
  writeFileBytes(temp.file("here.txt"), "");
  ASSERT_TRUE(SetCurrentDirectoryA(temp.path().c_str()));

  DialogDriver driver("here.txt");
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
  std::string chosen = saveFileDialog(nullptr, other, "保存图片", "BMP|*.bmp|PNG|*.png", 2);
  DialogView seen = driver.finish();
  ASSERT_TRUE(driver.found());
  EXPECT_EQ(chosen, other + "\\saved.png");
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
  ASSERT_FALSE(fitsCodePage(home));
  ASSERT_TRUE(CreateDirectoryW(home.c_str(), nullptr));
  ASSERT_TRUE(SetCurrentDirectoryW(home.c_str()));

  DialogDriver driver("pick.apk");
  std::string chosen = openFileDialog(nullptr, other, "选择安装包", "apk (*.apk)|*.apk", false);
  driver.finish();
  ASSERT_TRUE(driver.found());
  EXPECT_EQ(chosen, other + "\\pick.apk");
  EXPECT_EQ(currentDirectoryWide(), home);
}

}  // namespace
