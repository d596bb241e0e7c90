/*
 * Checks the main window as loaded from its design: each control's kind, place, size and caption,
 * the six tabs and which page shows, the package list's columns, the tray tip, and the device
 * list's layout and state images. The fixture builds fresh global objects and the lock module
 * before loading the window, then pumps pending events so the controls are in place before a test
 * reads them. Tear-down ends the window, then every worker, then the globals. The last test checks
 * hasValidCurrentDevice on a hand-made device table without any window.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "app/device_state.h"
#include "platform/runtime.h"
#include "app/globals.h"
#include "app/main_window.h"
#include "app/rw_lock.h"
#include "platform/ui.h"
#include "platform/workers.h"
#include "tests/support/files.h"
#include "tests/support/message_pump.h"

namespace {

// Loads the main window with fresh global objects, from the current directory.
class MainWindowTest : public ::testing::Test {
 protected:
  // The globals and the lock module come before loadWindow, since the window's creation starts the
  // poller that uses them.
  void open() {
    createGlobals();
    initLockModule();
    loadWindow(MainWindow, LoadMode::Modeless, &mainWindow);
    processPendingEvents();
  }
  // The window goes first and is waited for, so no worker is stopped while the window still runs.
  void TearDown() override {
    destroyAndWait(mainWindow);
    // The poller runs from the window's creation on; it must be gone before
    // the objects it uses.
    ASSERT_TRUE(stopAllWorkers(kPumpWaitMs));
    destroyGlobals();
  }
};

// One row per control of the design; x, y, width and height are compared together as a
// ControlPlace.
struct ExpectedControl {
  MainControl id;
  ControlKind kind;
  int x, y, width, height;
  // An empty string is still compared, so those controls must show no text at all; only nullptr
  // skips the check.
  const char* caption;  // nullptr: none to compare
};

// The design as the window must show it; places of tab children are within
// the tab control, 图片框1's within the MDI container's child window.
constexpr ExpectedControl kExpected[] = {
    {MainControl::窗口EX1, ControlKind::WindowSkin, 112, 24, 48, 48, nullptr},
    {MainControl::标签EX1, ControlKind::LabelEx, 256, 45, 512, 43, "Kestrelpad 调试 脚本开发 编程方便快捷 "},
    {MainControl::选择框EX1, ControlKind::CheckBox, 13, 100, 151, 38, "开启/重启ADB服务"},
    {MainControl::图标列表_设备, ControlKind::IconList, 0, 160, 176, 537, nullptr},
    {MainControl::图片框_分隔条, ControlKind::PictureEx, 172, 100, 1, 592, nullptr},
    {MainControl::图片框EX2, ControlKind::PictureEx, 808, 112, 27, 13, nullptr},
    {MainControl::标签EX4, ControlKind::LabelEx, 835, 114, 30, 12, "100%"},
    {MainControl::选择夹EX1, ControlKind::TabControl, 174, 100, 702, 596, nullptr},
    {MainControl::图片框2, ControlKind::PictureBox, 640, 163, 210, 210, nullptr},
    {MainControl::标签_颜色, ControlKind::Label, 825, 440, 24, 24, nullptr},
    {MainControl::MDI窗口1, ControlKind::MdiContainer, 176, 162, 448, 504, nullptr},  // moved at creation
    {MainControl::图片框1, ControlKind::PictureBox, 8, 8, 138, 250, nullptr},
    {MainControl::标签EX2, ControlKind::LabelEx, 18, 60, 544, 40, ""},
    {MainControl::标签EX3, ControlKind::LabelEx, 19, 124, 88, 24, ""},
    {MainControl::编辑框EX1, ControlKind::EditBox, 19, 164, 327, 400, ""},
    {MainControl::图片框EX1, ControlKind::PictureEx, 355, 112, 255, 440, nullptr},
    {MainControl::标签EX5, ControlKind::LabelEx, 10, 540, 56, 36, "命令行："},
    {MainControl::编辑框_命令, ControlKind::EditBox, 74, 540, 509, 36, ""},
    {MainControl::按钮_执行, ControlKind::Button, 598, 540, 92, 36, "执行"},
    {MainControl::编辑框_命令返回, ControlKind::EditBox, 8, 60, 682, 460, ""},
    {MainControl::编辑框EX2, ControlKind::EditBox, 8, 60, 682, 460, ""},
    {MainControl::编辑框EX3, ControlKind::EditBox, 8, 539, 466, 37, ""},
    {MainControl::按钮EX5, ControlKind::Button, 490, 539, 96, 37, "启动Activity"},
    {MainControl::按钮EX6, ControlKind::Button, 602, 539, 88, 38, "查看前台Activity"},
    {MainControl::超级列表框EX1, ControlKind::ReportList, 8, 60, 682, 460, nullptr},
    {MainControl::按钮EX1, ControlKind::Button, 18, 539, 72, 32, "全部应用"},
    {MainControl::按钮EX2, ControlKind::Button, 122, 539, 80, 32, "三方应用"},
    {MainControl::按钮EX3, ControlKind::Button, 234, 539, 72, 32, "系统应用"},
    {MainControl::按钮EX4, ControlKind::Button, 386, 539, 72, 32, "类名"},
    {MainControl::按钮EX8, ControlKind::Button, 528, 539, 72, 32, "安装app"},
    {MainControl::通用对话框1, ControlKind::CommonDialog, 650, 492, 24, 48, nullptr},
    {MainControl::超级按钮EX1, ControlKind::PictureButton, 474, 279, 54, 24, "截图"},
    {MainControl::超级按钮EX3, ControlKind::PictureButton, 546, 279, 56, 24, "打开"},
    {MainControl::超级按钮EX2, ControlKind::PictureButton, 618, 280, 54, 24, "保存"},
    {MainControl::标签EX12, ControlKind::LabelEx, 470, 314, 72, 21, "RGB："},
    {MainControl::编辑框_RGB, ControlKind::EditBox, 547, 312, 128, 24, "255,255,255"},
    {MainControl::标签EX6, ControlKind::LabelEx, 470, 340, 73, 24, "当前颜色："},
    {MainControl::编辑框_当前颜色, ControlKind::EditBox, 547, 340, 95, 24, "0"},
    {MainControl::标签EX11, ControlKind::LabelEx, 470, 372, 72, 16, "颜色值16："},
    {MainControl::编辑框_颜色16, ControlKind::EditBox, 547, 368, 128, 24, "00FFFFFF"},
    {MainControl::标签EX7, ControlKind::LabelEx, 470, 396, 73, 24, "当前坐标："},
    {MainControl::编辑框_当前坐标, ControlKind::EditBox, 547, 396, 128, 24, "0,0"},
    {MainControl::标签EX8, ControlKind::LabelEx, 470, 425, 73, 24, "起点坐标："},
    {MainControl::编辑框_起点坐标, ControlKind::EditBox, 547, 424, 128, 24, "0,0"},
    {MainControl::标签EX9, ControlKind::LabelEx, 470, 453, 73, 24, "终点坐标："},
    {MainControl::编辑框_终点坐标, ControlKind::EditBox, 547, 453, 128, 24, "0,0"},
    {MainControl::标签EX10, ControlKind::LabelEx, 470, 478, 72, 23, "图片尺寸："},
    {MainControl::标签_图片尺寸, ControlKind::LabelEx, 549, 479, 126, 21, "0x0"},
    {MainControl::编辑框EX4, ControlKind::EditBox, 474, 501, 200, 38, ""},
    {MainControl::按钮EX7, ControlKind::Button, 570, 542, 80, 24, "复制"},
    {MainControl::超级按钮EX4, ControlKind::PictureButton, 16, 112, 72, 72, "进Recovery"},
    {MainControl::超级按钮EX5, ControlKind::PictureButton, 122, 112, 72, 72, "进Fastboot"},
    {MainControl::超级按钮EX6, ControlKind::PictureButton, 18, 212, 72, 72, "重启设备"},
    {MainControl::超级按钮EX7, ControlKind::PictureButton, 122, 212, 72, 72, "关闭设备"},
    {MainControl::超级按钮EX8, ControlKind::PictureButton, 18, 316, 72, 72, "挂载system"},
};

// Walks kExpected and compares each control with its row; the name in each message tells which
// control failed.
TEST_F(MainWindowTest, EveryControlHasItsKindPlaceSizeAndCaption) {
  open();
  // The main window's own place is 50, 50 with a size of 875 by 726.
  EXPECT_EQ(mainWindow.place(), (ControlPlace{50, 50, 875, 726}));
  EXPECT_EQ(mainWindow.caption(), "Kestrelpad开发助手");
  // Equal counts mean the design holds no control that the table leaves out, provided no id
  // appears twice in kExpected.
  EXPECT_EQ(std::size(kExpected), MainWindow.controls.size());
  for (const ExpectedControl& e : kExpected) {
    ControlRef c = mainWindow[e.id];
    std::string name = c.name();
    EXPECT_TRUE(c.exists()) << name;
    EXPECT_EQ(c.kind(), e.kind) << name;
    EXPECT_EQ(c.place(), (ControlPlace{e.x, e.y, e.width, e.height})) << name;
    if (e.caption) {
      EXPECT_EQ(c.text(), e.caption) << name;
    }
  }
  // Children of the tab control and of the MDI container really sit inside them.
  HWND tab = mainWindow[MainControl::选择夹EX1].handle();
  // A button on the second page must have the tab control itself as its parent, which is why tab
  // children's places are relative to it.
  EXPECT_EQ(GetParent(mainWindow[MainControl::按钮_执行].handle()), tab);
  // 图片框1's parent is the MDI container's child window, not the container.
  EXPECT_EQ(GetParent(mainWindow[MainControl::图片框1].handle()), mainWindow[MainControl::MDI窗口1].mdiChild());
}

// Tabs are numbered from 1, so tab i has the title titles[i - 1].
TEST_F(MainWindowTest, SixTabsWithTheirTitlesAndTheFirstShown) {
  open();
  ControlRef tabs = mainWindow[MainControl::选择夹EX1];
  const char* titles[] = {"关于手机", "ADB命令行", "Activity", "App应用", "抓图抓色", "工具箱"};
  ASSERT_EQ(tabs.tabCount(), 6);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(tabs.tabTitle(i), titles[i - 1]);
  EXPECT_EQ(tabs.currentTab(), 1);
  // 编辑框EX1 sits on the first page and 按钮_执行 on the second; switching to tab 2 must swap which of
  // them is visible.
  EXPECT_TRUE(IsWindowVisible(mainWindow[MainControl::编辑框EX1].handle()));
  EXPECT_FALSE(IsWindowVisible(mainWindow[MainControl::按钮_执行].handle()));
  tabs.setCurrentTab(2);
  EXPECT_TRUE(IsWindowVisible(mainWindow[MainControl::按钮_执行].handle()));
  EXPECT_FALSE(IsWindowVisible(mainWindow[MainControl::编辑框EX1].handle()));
}

// Columns are numbered from 1; each is checked for its title and its width in pixels.
TEST_F(MainWindowTest, PackageListHasItsFourColumnsInOrder) {
  open();
  ControlRef list = mainWindow[MainControl::超级列表框EX1];
  struct {
    const char* title;
    int width;
  } columns[] = {{"序号", 40}, {"包名", 165}, {"类名", 180}, {"安装路径", 280}};
  ASSERT_EQ(list.columnCount(), 4);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(list.columnTitle(i), columns[i - 1].title);
    EXPECT_EQ(list.columnWidth(i), columns[i - 1].width);
  }
  // Loading the window lists no packages yet.
  EXPECT_EQ(list.rowCount(), 0);
}

TEST_F(MainWindowTest, TrayIconTipIsTheCaption) {
  open();
  EXPECT_TRUE(mainWindow.hasTrayIcon());
  EXPECT_EQ(mainWindow.trayTip(), "Kestrelpad开发助手");
}

TEST_F(MainWindowTest, DeviceListLayoutAndBothStateImages) {
  open();
  // Three layout elements for each device entry; both state pictures must have loaded, numbered 1
  // and 2.
  EXPECT_EQ(mainWindow[MainControl::图标列表_设备].layoutElementCount(), 3);
  EXPECT_EQ(stateImages->count(), 2);
  EXPECT_NE(stateImages->handle(1), kNoPicture);
  EXPECT_NE(stateImages->handle(2), kNoPicture);
  // Loading also makes the device list's font (11 points) and the device lock.
  ASSERT_TRUE(deviceListFont);
  EXPECT_EQ(deviceListFont->points(), 11);
  EXPECT_NE(deviceLock, nullptr);
}

// A temporary current directory whose Image folder holds only the offline picture; the online one
// is missing.
TEST_F(MainWindowTest, MissingOnlineStateImageLeavesTheGroupWithOnePicture) {
  TempDir dir("state-images");
  CreateDirectoryA(dir.file("Image").c_str(), nullptr);
  ASSERT_TRUE(CopyFileA((programDirectory() + "\\Image\\connect_succeed_g.png").c_str(),
                        dir.file("Image\\connect_succeed_g.png").c_str(), FALSE));
  char previous[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, previous);
  // The window loads its images relative to the current directory, so the switch covers only
  // open() and is undone before any expectation can fail.
  SetCurrentDirectoryA(dir.path().c_str());
  open();
  SetCurrentDirectoryA(previous);
  EXPECT_EQ(stateImages->count(), 1);  // the offline picture, now number 1
  EXPECT_NE(stateImages->handle(1), kNoPicture);
  // A number past the group's count gives kNoPicture, which shows that nothing was kept for the
  // missing picture.
  EXPECT_EQ(stateImages->handle(2), kNoPicture);
}

// Needs no window: it sets the devices and currentDeviceIndex globals directly and puts them back
// at the end.
TEST(ValidCurrentDevice, NeedsASelectedOnlineEntry) {
  DeviceTable list;
  DeviceRecord online, offline;
  online.online = 1;
  list.append(online);
  list.append(offline);
  devices = &list;
  struct {
    int index;
    bool valid;
  } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}};
  for (auto c : cases) {
    currentDeviceIndex = c.index;
    EXPECT_EQ(hasValidCurrentDevice(), c.valid) << c.index;
  }
  devices = nullptr;
  currentDeviceIndex = 1;
  EXPECT_FALSE(hasValidCurrentDevice());  // before the global objects exist
  // Leaves no device selected for any test that runs after this one in the same process.
  currentDeviceIndex = 0;
}

}  // namespace
