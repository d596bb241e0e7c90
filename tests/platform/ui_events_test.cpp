// Events reach the handlers that the design binds, with what they deliver.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <thread>
#include <vector>

#include "platform/ui.h"
#include "platform/ui_internal.h"
#include "tests/support/message_pump.h"

namespace {

enum class Ev { 按钮1, 选择框1, 图标列表1, 列表1, 图片框1, MDI窗口1, 图片框2 };

struct Log {
  std::vector<std::string> calls;
  bool tickedWhenClicked = false;
  int item = 0, row = 0;
  int x = 0, y = 0, keys = 0;
  HWND child = nullptr;
  int tray = 0;
  bool windowReachableWhileDestroying = false;
  struct Moves {
    int count = 0;
    POINT last{-1, -1};
  } moves[2];  // 图片框1, 图片框2
} logged;

WindowRef window;

void onButton() { logged.calls.push_back("button"); }
void onCheck() {
  logged.calls.push_back("check");
  logged.tickedWhenClicked = window[Ev::选择框1].ticked();
}
void onItem(int item) { logged.item = item; }
void onRowDoubleClicked() { logged.row = window[Ev::列表1].selectedRow(); }
void onMouseDown(int x, int y, int keys) {
  logged.x = x, logged.y = y, logged.keys = keys;
  logged.calls.push_back("down");
}
void onDoubleClick(int, int, int) { logged.calls.push_back("double"); }
void recordMove(int picture, int x, int y) {
  ++logged.moves[picture].count;
  logged.moves[picture].last = {x, y};
}
void onBoxMove(int x, int y, int) { recordMove(0, x, y); }
void onPictureMove(int x, int y, int) { recordMove(1, x, y); }
void onChild(HWND child) { logged.child = child; }
void onTray(int kind) { logged.tray = kind; }
void onDestroying() { logged.windowReachableWhileDestroying = window[Ev::按钮1].text() == "按钮"; }

constexpr ControlDesign kControls[] = {
    {(int)Ev::按钮1, "按钮1", ControlKind::Button, onWindow, 10, 10, 80, 28, "按钮", {.clicked = onButton}},
    {(int)Ev::选择框1, "选择框1", ControlKind::CheckBox, onWindow, 10, 50, 120, 24, "勾选", {.clicked = onCheck}},
    {(int)Ev::图标列表1, "图标列表1", ControlKind::IconList, onWindow, 300, 10, 160, 300, nullptr,
     {.itemReleased = onItem}},
    {(int)Ev::列表1, "列表1", ControlKind::ReportList, onWindow, 10, 90, 280, 150, nullptr,
     {.doubleClicked = onRowDoubleClicked}},
    {(int)Ev::图片框1, "图片框1", ControlKind::PictureBox, inMdi, 0, 0, 100, 80, nullptr,
     {.mouseMoved = onBoxMove, .leftPressed = onMouseDown, .mouseDoubleClicked = onDoubleClick}},
    {(int)Ev::MDI窗口1, "MDI窗口1", ControlKind::MdiContainer, onWindow, 10, 250, 200, 100, nullptr,
     {.childCreated = onChild}},
    {(int)Ev::图片框2, "图片框2", ControlKind::PictureEx, onWindow, 220, 250, 60, 60, nullptr,
     {.mouseMoved = onPictureMove}},
};
static_assert(rowsMatchIds(kControls));

const WindowDesign kDesign{"事件窗口", "事件窗口", 40, 40, 480, 400, kControls, {}, nullptr, onDestroying, onTray};

class UiEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCursorPos(1, 1);  // a cursor resting over a picture would add moves of its own
    logged = Log{};
    loadWindow(kDesign, LoadMode::Modeless, &window);
  }
  void TearDown() override {
    destroyAndWait(window);
  }
};

TEST_F(UiEvents, ClicksReachTheirHandlersAndTheBoxHasFlippedFirst) {
  SendMessageW(window[Ev::按钮1].handle(), BM_CLICK, 0, 0);
  SendMessageW(window[Ev::选择框1].handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(logged.calls, (std::vector<std::string>{"button", "check"}));
  EXPECT_TRUE(logged.tickedWhenClicked);
  window[Ev::选择框1].setTicked(false);  // raises nothing
  EXPECT_EQ(logged.calls.size(), 2u);
}

TEST_F(UiEvents, ReleasingOnAnIconListItemDeliversItsNumber) {
  ControlRef icons = window[Ev::图标列表1];
  icons.addTextElement(4, 4, 100, 20, nullptr);
  icons.appendItem();
  icons.appendItem();
  SendMessageW(icons.handle(), WM_LBUTTONUP, 0, MAKELPARAM(20, 30));  // items are 28 pixels high
  EXPECT_EQ(logged.item, 2);
  EXPECT_EQ(icons.selectedRow(), 2);
  logged.item = 0;
  SendMessageW(icons.handle(), WM_LBUTTONUP, 0, MAKELPARAM(20, 200));  // below the last item
  EXPECT_EQ(logged.item, 0);
}

TEST_F(UiEvents, DoubleClickedRowIsTheSelectedOne) {
  ControlRef list = window[Ev::列表1];
  list.addColumn(100, "包名");
  for (int i = 0; i < 3; ++i) list.setCell(list.appendRow(), 1, "行");
  RECT r{LVIR_BOUNDS};
  SendMessageW(list.handle(), LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
  LPARAM at = MAKELPARAM(r.left + 10, (r.top + r.bottom) / 2);
  SendMessageW(list.handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(list.handle(), WM_LBUTTONUP, 0, at);
  SendMessageW(list.handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageW(list.handle(), WM_LBUTTONUP, 0, at);
  EXPECT_EQ(logged.row, 2);
}

TEST_F(UiEvents, PictureBoxMouseEventsCarryPositionAndKeyFlags) {
  HWND box = window[Ev::图片框1].handle();
  SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL | MK_SHIFT, MAKELPARAM(12, 34));
  EXPECT_EQ(logged.x, 12);
  EXPECT_EQ(logged.y, 34);
  EXPECT_EQ(logged.keys, 3);  // Ctrl 1 + Shift 2
  SendMessageW(box, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(1, 1));
  EXPECT_EQ(logged.calls.back(), "double");
}

TEST_F(UiEvents, MdiContainerReportsTheChildThatHoldsItsPicture) {
  ControlRef mdi = window[Ev::MDI窗口1];
  ASSERT_NE(logged.child, nullptr);
  EXPECT_EQ(logged.child, mdi.mdiChild());
  HWND picture = window[Ev::图片框1].handle();
  EXPECT_EQ(GetParent(picture), logged.child);
  // Out of the child first, so that only the call can put it back.
  SetParent(picture, window.handle());
  ASSERT_EQ(GetParent(picture), window.handle());
  mdi.embedInMdiChild(logged.child, window[Ev::图片框1]);
  EXPECT_EQ(GetParent(picture), logged.child);
}

TEST_F(UiEvents, TrayClicksComeAsTheirKinds) {
  struct {
    UINT mouse;
    int kind;
  } cases[] = {{WM_LBUTTONUP, 1}, {WM_LBUTTONDBLCLK, 2}, {WM_RBUTTONUP, 3}, {WM_CONTEXTMENU, 3}};
  for (auto c : cases) {
    logged.tray = 0;
    SendMessageW(window.handle(), ui_detail::kTrayMessage, 1, c.mouse);
    EXPECT_EQ(logged.tray, c.kind) << c.mouse;
  }
}

TEST_F(UiEvents, TrayIconIsSetAndRemoved) {
  EXPECT_FALSE(window.hasTrayIcon());
  window.setTrayIcon({}, "提示");
  EXPECT_TRUE(window.hasTrayIcon());
  EXPECT_EQ(window.trayTip(), "提示");
  window.setTrayIcon({'n', 'o'}, "");  // no icon and no tip: removed
  EXPECT_FALSE(window.hasTrayIcon());
}

TEST_F(UiEvents, TheDestroyingHandlerStillReachesTheWindow) {
  window.destroy();
  while (window.exists()) processPendingEvents();
  EXPECT_TRUE(logged.windowReachableWhileDestroying);
}

TEST_F(UiEvents, SkinnedPictureKeepsItsBytesAndAnimationFlag) {
  ControlRef picture = window[Ev::图片框2];
  EXPECT_TRUE(picture.animated());
  picture.setAnimated(false);
  EXPECT_FALSE(picture.animated());
  Bytes notAPicture{1, 2, 3};
  picture.setPicture(notAPicture);  // shows nothing, no fault
  EXPECT_EQ(picture.picture(), notAPicture);
}

// Faults guarded: a move skipped although it was the last for its window (a
// check for any waiting message, or for moves on any window), and moves
// handled one by one although newer ones were waiting.
TEST_F(UiEvents, OfABurstOfQueuedMovesOnlyTheLastReachesThePicturesHandler) {
  struct Picture {
    const char* name;
    Ev id, other;
    int logIndex;
  } pictures[] = {{"picture box", Ev::图片框1, Ev::图片框2, 0}, {"skinned picture", Ev::图片框2, Ev::图片框1, 1}};
  for (const Picture& p : pictures) {
    logged = Log{};
    HWND picture = window[p.id].handle();
    for (int i = 0; i < 100; ++i) PostMessageW(picture, WM_MOUSEMOVE, 0, MAKELPARAM(i % 40, i / 4));
    // Behind the last move: a move on the other picture and another message.
    PostMessageW(window[p.other].handle(), WM_MOUSEMOVE, 0, MAKELPARAM(7, 8));
    PostMessageW(picture, WM_NULL, 0, 0);
    processPendingEvents();  // everything posted above is handled when it returns
    const Log::Moves& moves = logged.moves[p.logIndex];
    EXPECT_EQ(moves.last.x, 99 % 40) << p.name;
    EXPECT_EQ(moves.last.y, 99 / 4) << p.name;
    EXPECT_EQ(moves.count, 1) << p.name;
    EXPECT_EQ(logged.moves[1 - p.logIndex].count, 1) << p.name;
  }
}

// Faults guarded: a control window's entry left in the layer's table after
// the window is gone (by the system classes' procedure, the painted classes'
// or the MDI frame's), and another thread handed a control that only the
// window's thread may use.
TEST_F(UiEvents, AControlIsFoundOnlyOnItsOwnThreadAndOnlyWhileItsWindowExists) {
  // The picture box first: it lies inside the MDI container's window.
  const Ev controls[] = {Ev::按钮1, Ev::选择框1, Ev::图标列表1, Ev::列表1, Ev::图片框1, Ev::MDI窗口1, Ev::图片框2};
  for (Ev id : controls) {
    ControlRef control = window[id];
    HWND hwnd = control.handle();
    ASSERT_NE(hwnd, nullptr) << control.name();
    ASSERT_NE(ui_detail::controlOf(hwnd), nullptr) << control.name();
    ui_detail::Control* elsewhere = ui_detail::controlOf(hwnd);
    std::thread([&] { elsewhere = ui_detail::controlOf(hwnd); }).join();
    EXPECT_EQ(elsewhere, nullptr) << control.name();
    DestroyWindow(hwnd);
    EXPECT_EQ(ui_detail::controlOf(hwnd), nullptr) << control.name();
    EXPECT_EQ(control.handle(), nullptr) << control.name();
    EXPECT_FALSE(control.exists()) << control.name();
  }
  EXPECT_EQ(ui_detail::controlOf(nullptr), nullptr);
  EXPECT_EQ(ui_detail::controlOf(window.handle()), nullptr);  // a window, but no control
}

}  // namespace
