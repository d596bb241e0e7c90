/*
 * Describes the main window: its 55 controls, six tabs and skin, plus the start-up work its
 * creation event runs. Each control row is tied to its MainControl value, and the table is copied
 * into mainRows so the battery picture can be filled in. Creation pins the process, creates the
 * device lock, builds the user interface and only then starts the device poller, so the poller
 * finds the lock and the list layout in place.
 */
#include "app/main_window.h"

#include "app/device_poller.h"
#include "app/device_state.h"
#include "app/globals.h"
#include "app/pictures.h"
#include "app/rw_lock.h"
#include "app/main_window_events.h"
#include "bridge/processor_pinning.h"
#include "platform/files.h"
#include "platform/workers.h"

namespace {

// Shared by the skin's title band and 标签EX1's background, so the label blends into the band.
constexpr COLORREF kBand = RGB(0x2D, 0x7D, 0xD2);

// onWindow rows sit on the window, inMdi inside MDI窗口1, and onTab(n) on the nth entry of kMainTabs
// (onTab(1) is "关于手机", onTab(6) is "工具箱").
constexpr ControlDesign kMainControls[] = {
    {(int)MainControl::窗口EX1, "窗口EX1", ControlKind::WindowSkin, onWindow, 112, 24, 48, 48, nullptr},
    {(int)MainControl::标签EX1, "标签EX1", ControlKind::LabelEx, onWindow, 256, 45, 512, 43, "Kestrelpad 调试 脚本开发 编程方便快捷 ", {}, {.background = kBand, .foreground = RGB(255, 255, 255), .fontSize = 15}},
    {(int)MainControl::选择框EX1, "选择框EX1", ControlKind::CheckBox, onWindow, 13, 100, 151, 38, "开启/重启ADB服务", {.clicked = onAdbServiceClicked}},
    {(int)MainControl::图标列表_设备, "图标列表_设备", ControlKind::IconList, onWindow, 0, 160, 176, 537, nullptr, {.itemReleased = onDeviceSelected}},
    {(int)MainControl::图片框_分隔条, "图片框_分隔条", ControlKind::PictureEx, onWindow, 172, 100, 1, 592, nullptr, {}, {.background = RGB(0xD0, 0xD5, 0xDB)}},
    {(int)MainControl::图片框EX2, "图片框EX2", ControlKind::PictureEx, onWindow, 808, 112, 27, 13, nullptr, {}, {.hidden = true}},
    {(int)MainControl::标签EX4, "标签EX4", ControlKind::LabelEx, onWindow, 835, 114, 30, 12, "100%", {}, {.hidden = true, .fontSize = 7}},
    {(int)MainControl::选择夹EX1, "选择夹EX1", ControlKind::TabControl, onWindow, 174, 100, 702, 596, nullptr, {.tabChanging = onTabChanging, .tabChanged = onTabChanged}},
    {(int)MainControl::图片框2, "图片框2", ControlKind::PictureBox, onWindow, 640, 163, 210, 210, nullptr, {}, {.hidden = true}},
    {(int)MainControl::标签_颜色, "标签_颜色", ControlKind::Label, onWindow, 825, 440, 24, 24, nullptr, {.feedback = onColorLabelFeedback}, {.hidden = true, .background = RGB(255, 255, 255)}},
    {(int)MainControl::MDI窗口1, "MDI窗口1", ControlKind::MdiContainer, onWindow, 224, 576, 224, 82, nullptr, {.childCreated = embedPictureInMdi}, {.hidden = true}},
    {(int)MainControl::图片框1, "图片框1", ControlKind::PictureBox, inMdi, 8, 8, 138, 250, nullptr, {.mouseMoved = onPictureMouseMove, .leftPressed = onPictureMouseDown, .leftReleased = onPictureMouseUp, .mouseDoubleClicked = onPictureDoubleClicked}},
    {(int)MainControl::标签EX2, "标签EX2", ControlKind::LabelEx, onTab(1), 18, 60, 544, 40, ""},
    {(int)MainControl::标签EX3, "标签EX3", ControlKind::LabelEx, onTab(1), 19, 124, 88, 24, ""},
    {(int)MainControl::编辑框EX1, "编辑框EX1", ControlKind::EditBox, onTab(1), 19, 164, 327, 400, "", {}, {.multiline = true}},
    {(int)MainControl::图片框EX1, "图片框EX1", ControlKind::PictureEx, onTab(1), 355, 112, 255, 440, nullptr},
    {(int)MainControl::标签EX5, "标签EX5", ControlKind::LabelEx, onTab(2), 10, 540, 56, 36, "命令行："},
    {(int)MainControl::编辑框_命令, "编辑框_命令", ControlKind::EditBox, onTab(2), 74, 540, 509, 36, ""},
    {(int)MainControl::按钮_执行, "按钮_执行", ControlKind::Button, onTab(2), 598, 540, 92, 36, "执行", {.clicked = onRunCommandClicked}},
    {(int)MainControl::编辑框_命令返回, "编辑框_命令返回", ControlKind::EditBox, onTab(2), 8, 60, 682, 460, "", {}, {.multiline = true, .unwrapped = true}},
    {(int)MainControl::编辑框EX2, "编辑框EX2", ControlKind::EditBox, onTab(3), 8, 60, 682, 460, "", {}, {.multiline = true}},
    {(int)MainControl::编辑框EX3, "编辑框EX3", ControlKind::EditBox, onTab(3), 8, 539, 466, 37, ""},
    {(int)MainControl::按钮EX5, "按钮EX5", ControlKind::Button, onTab(3), 490, 539, 96, 37, "启动Activity", {.clicked = onStartActivityClicked}},
    {(int)MainControl::按钮EX6, "按钮EX6", ControlKind::Button, onTab(3), 602, 539, 88, 38, "查看前台Activity", {.clicked = onForegroundActivityClicked}},
    {(int)MainControl::超级列表框EX1, "超级列表框EX1", ControlKind::ReportList, onTab(4), 8, 60, 682, 460, nullptr, {.doubleClicked = onPackageDoubleClicked}},
    {(int)MainControl::按钮EX1, "按钮EX1", ControlKind::Button, onTab(4), 18, 539, 72, 32, "全部应用", {.clicked = onAllAppsClicked}},
    {(int)MainControl::按钮EX2, "按钮EX2", ControlKind::Button, onTab(4), 122, 539, 80, 32, "三方应用", {.clicked = onThirdPartyAppsClicked}},
    {(int)MainControl::按钮EX3, "按钮EX3", ControlKind::Button, onTab(4), 234, 539, 72, 32, "系统应用", {.clicked = onSystemAppsClicked}},
    {(int)MainControl::按钮EX4, "按钮EX4", ControlKind::Button, onTab(4), 386, 539, 72, 32, "类名", {.clicked = onActivityNamesClicked}},
    {(int)MainControl::按钮EX8, "按钮EX8", ControlKind::Button, onTab(4), 528, 539, 72, 32, "安装app", {.clicked = onInstallClicked}},
    {(int)MainControl::通用对话框1, "通用对话框1", ControlKind::CommonDialog, onTab(0), 650, 492, 24, 48, nullptr},
    {(int)MainControl::超级按钮EX1, "超级按钮EX1", ControlKind::PictureButton, onTab(5), 474, 279, 54, 24, "截图", {.clicked = onScreenshotClicked}},
    {(int)MainControl::超级按钮EX3, "超级按钮EX3", ControlKind::PictureButton, onTab(5), 546, 279, 56, 24, "打开", {.clicked = onOpenPictureClicked}},
    {(int)MainControl::超级按钮EX2, "超级按钮EX2", ControlKind::PictureButton, onTab(5), 618, 280, 54, 24, "保存", {.clicked = onSavePictureClicked}},
    {(int)MainControl::标签EX12, "标签EX12", ControlKind::LabelEx, onTab(5), 470, 314, 72, 21, "RGB："},
    {(int)MainControl::编辑框_RGB, "编辑框_RGB", ControlKind::EditBox, onTab(5), 547, 312, 128, 24, "255,255,255"},
    {(int)MainControl::标签EX6, "标签EX6", ControlKind::LabelEx, onTab(5), 470, 340, 73, 24, "当前颜色："},
    {(int)MainControl::编辑框_当前颜色, "编辑框_当前颜色", ControlKind::EditBox, onTab(5), 547, 340, 95, 24, "0"},
    {(int)MainControl::标签EX11, "标签EX11", ControlKind::LabelEx, onTab(5), 470, 372, 72, 16, "颜色值16："},
    {(int)MainControl::编辑框_颜色16, "编辑框_颜色16", ControlKind::EditBox, onTab(5), 547, 368, 128, 24, "00FFFFFF"},
    {(int)MainControl::标签EX7, "标签EX7", ControlKind::LabelEx, onTab(5), 470, 396, 73, 24, "当前坐标："},
    {(int)MainControl::编辑框_当前坐标, "编辑框_当前坐标", ControlKind::EditBox, onTab(5), 547, 396, 128, 24, "0,0"},
    {(int)MainControl::标签EX8, "标签EX8", ControlKind::LabelEx, onTab(5), 470, 425, 73, 24, "起点坐标："},
    {(int)MainControl::编辑框_起点坐标, "编辑框_起点坐标", ControlKind::EditBox, onTab(5), 547, 424, 128, 24, "0,0"},
    {(int)MainControl::标签EX9, "标签EX9", ControlKind::LabelEx, onTab(5), 470, 453, 73, 24, "终点坐标："},
    {(int)MainControl::编辑框_终点坐标, "编辑框_终点坐标", ControlKind::EditBox, onTab(5), 547, 453, 128, 24, "0,0"},
    {(int)MainControl::标签EX10, "标签EX10", ControlKind::LabelEx, onTab(5), 470, 478, 72, 23, "图片尺寸："},
    {(int)MainControl::标签_图片尺寸, "标签_图片尺寸", ControlKind::LabelEx, onTab(5), 549, 479, 126, 21, "0x0"},
    {(int)MainControl::编辑框EX4, "编辑框EX4", ControlKind::EditBox, onTab(5), 474, 501, 200, 38, "", {}, {.multiline = true}},
    {(int)MainControl::按钮EX7, "按钮EX7", ControlKind::Button, onTab(5), 570, 542, 80, 24, "复制", {.clicked = onCopyInfoClicked}},
    {(int)MainControl::超级按钮EX4, "超级按钮EX4", ControlKind::PictureButton, onTab(6), 16, 112, 72, 72, "进Recovery", {.clicked = onRecoveryClicked}},
    {(int)MainControl::超级按钮EX5, "超级按钮EX5", ControlKind::PictureButton, onTab(6), 122, 112, 72, 72, "进Fastboot", {.clicked = onFastbootClicked}},
    {(int)MainControl::超级按钮EX6, "超级按钮EX6", ControlKind::PictureButton, onTab(6), 18, 212, 72, 72, "重启设备", {.clicked = onRebootClicked}},
    {(int)MainControl::超级按钮EX7, "超级按钮EX7", ControlKind::PictureButton, onTab(6), 122, 212, 72, 72, "关闭设备", {.clicked = onPowerOffClicked}},
    {(int)MainControl::超级按钮EX8, "超级按钮EX8", ControlKind::PictureButton, onTab(6), 18, 316, 72, 72, "挂载system", {.clicked = onRemountClicked}},
};
// The table must stay in MainControl order: row lookups such as mainRows[(int)MainControl::图片框EX2]
// below index it by enum value.
static_assert(rowsMatchIds(kMainControls));
// Adding or removing a control means changing this count as well as the enum and the table.
static_assert(sizeof kMainControls / sizeof kMainControls[0] == 55);

// Rows that show pictures from the program's constants get them at start.
ControlDesign mainRows[std::size(kMainControls)];
// Runs during static initialization. Being defined above MainWindow in this file, it fills
// mainRows before MainWindow is initialized; its own value is not read here.
const bool mainRowsReady = [] {
  std::copy(std::begin(kMainControls), std::end(kMainControls), std::begin(mainRows));
  // 图片框EX2 is the hidden battery picture, shown beside 标签EX4's percentage.
  auto& battery = mainRows[(int)MainControl::图片框EX2].look;
  battery.picture = kBatteryPng;
  battery.pictureSize = kBatteryPngSize;
  return true;
}();

// The order here gives the tab numbers that onTab uses: 1 "关于手机" through 6 "工具箱".
const TabDesign kMainTabs[] = {
    {"关于手机", kTab1Png, kTab1PngSize}, {"ADB命令行", kTab2Png, kTab2PngSize},
    {"Activity", kTab3Png, kTab3PngSize}, {"App应用", kTab4Png, kTab4PngSize},
    {"抓图抓色", kTab5Png, kTab5PngSize}, {"工具箱", kTab6Png, kTab6PngSize},
};

// The 96-pixel band ends above the check box, tab control and separator, which all start at y 100.
// 标签EX1 and the skin control sit inside the band.
constexpr SkinDesign kMainSkin{.showTitle = true,
                               .closeButton = true,
                               .minimizeButton = true,
                               .titleBand = kBand,
                               .bandHeight = 96,
                               .background = RGB(0xF0, 0xF0, 0xF0)};

}  // namespace

// The window reads mainRows rather than kMainControls, so it gets the battery picture.
const WindowDesign MainWindow{"MainWindow", "Kestrelpad开发助手", 50, 50, 875, 726, mainRows, kMainTabs,
                              onMainWindowCreated, onMainWindowDestroying, onTrayEvent, kMainSkin};
// The loaded main window; handlers across the program reach their controls and caption through it.
WindowRef mainWindow;

// The device lock must exist before the polling worker, started last, can take it. The user
// interface is ready before any poll result lands in the device list.
void onMainWindowCreated() {
  pinToOneCpu();
  createDeviceLock();
  initMainWindowUi();
  startWorker(startDevicePolling);
}

void initMainWindowUi() {
  // The tray icon comes from the program's embedded bytes, with the window caption as its text.
  mainWindow.setTrayIcon(pictureBytes(kTrayIco, kTrayIcoSize), mainWindow.caption());
  // Must be set before layoutDeviceList, whose text elements take this font.
  deviceListFont = std::make_shared<UiFont>("微软雅黑", 11);
  // The picture size is set before any picture is added.
  stateImages->setPictureSize(50, 60);
  // A missing file reads as no bytes and adds nothing.
  stateImages->add(readWholeFile(".\\Image\\connect_succeed_kj.png"));
  // Added second, it gets index 2 (offline) only when the first file exists; otherwise it takes
  // index 1.
  stateImages->add(readWholeFile(".\\Image\\connect_succeed_g.png"));
  // Runs after the font is made; its elements decide where each device item draws its picture and
  // two text lines.
  layoutDeviceList();
  ControlRef packages = mainWindow[MainControl::超级列表框EX1];
  // The widths 40 + 165 + 180 + 280 = 665 fit inside the list's 682 pixels.
  packages.addColumn(40, "序号");
  packages.addColumn(165, "包名");
  packages.addColumn(180, "类名");
  packages.addColumn(280, "安装路径");
  // Redrawn once, after all four columns are in place.
  packages.redraw();
  // Moves the still-hidden MDI container from its design place (224, 576, 224 x 82) to 176, 162 at
  // 448 x 504.
  mainWindow[MainControl::MDI窗口1].move(176, 162, 448, 504);
}

void layoutDeviceList() {
  ControlRef list = mainWindow[MainControl::图标列表_设备];
  // The state picture at the item's left. The two text elements beside it start at x 50, on lines
  // at y 6 and y 25, and the second uses kStateTextColour.
  list.addPictureElement(1, 5, 42, 45);
  list.addTextElement(50, 6, 110, 30, deviceListFont);
  list.addTextElement(50, 25, 110, 30, deviceListFont, kStateTextColour);
}

// Tray events are accepted and ignored.
void onTrayEvent(int) {}

bool hasValidCurrentDevice() {
  // The record is taken once, so both checks read the same record even if the poller replaces the
  // entry meanwhile. The result is false when there is no record or it is offline.
  DevicePtr device = currentDevice();
  return device && device->online != 0;
}
