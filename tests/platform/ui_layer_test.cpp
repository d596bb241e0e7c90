/*
 * Drives the UI layer through one modeless test window built from a constexpr design table. The
 * tests check that control calls made on a worker thread are carried out on the window's own
 * thread, that calls on a destroyed window do nothing, and that controls keep their design place,
 * caption, tab placement and contents. The fixture loads the window in SetUp and destroys it in
 * TearDown, and its onWorker helper handles messages on the test thread so that cross-thread calls
 * can finish. A modal window is loaded on a worker and closes itself from its creation callback.
 * Fault tests rerun this program as a child chosen by an environment variable, and expect an error
 * box and exit code -1.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "platform/runtime.h"
#include "platform/runtime_fault.h"
#include "platform/ui.h"
#include "platform/wide.h"
#include "tests/support/child_process.h"
#include "tests/support/message_boxes.h"
#include "tests/support/message_pump.h"
#include "tests/support/wait.h"

namespace {

// Each enumerator, cast to int, is the id field of a kControls row, and window[...] takes these
// enumerators to reach a control.
enum class Test1 {
  标签1,
  编辑框1,
  选择框1,
  进度条1,
  按钮1,
  选择夹1,
  标签_第二页,
  列表1,
  图标列表1,
  图片框1,
};

// Written by the label's feedback callback, so that the test can see which thread ran it and with
// what arguments. They are atomic because the raise comes from a worker.
std::atomic<DWORD> feedbackThread{0};
std::atomic<int> feedbackSum{0};
void onFeedback(int a, int b) {
  feedbackThread = GetCurrentThreadId();
  feedbackSum = a + b;
}

// These are never reset, so a test reads them before and after its own tab change and compares the
// difference.
std::atomic<int> tabChangingCalls{0};
std::atomic<int> tabChangedCalls{0};
void onTabChanging(int) { ++tabChangingCalls; }
void onTabChanged() { ++tabChangedCalls; }

// Each row gives the id, name, kind, parent, x, y, width, height, caption and optional event
// callbacks. The parent is onWindow, or onTab(n) for a control that shows only on tab n, counted
// from 1.
constexpr ControlDesign kControls[] = {
    {(int)Test1::标签1, "标签1", ControlKind::Label, onWindow, 10, 10, 100, 20, "起始", {.feedback = onFeedback}},
    {(int)Test1::编辑框1, "编辑框1", ControlKind::EditBox, onWindow, 10, 40, 200, 24, ""},
    {(int)Test1::选择框1, "选择框1", ControlKind::CheckBox, onWindow, 10, 70, 120, 24, "勾选"},
    {(int)Test1::进度条1, "进度条1", ControlKind::ProgressBar, onWindow, 10, 100, 200, 16, nullptr},
    {(int)Test1::按钮1, "按钮1", ControlKind::Button, onWindow, 220, 10, 80, 28, "执行"},
    {(int)Test1::选择夹1, "选择夹1", ControlKind::TabControl, onWindow, 10, 130, 400, 200, nullptr,
     {.tabChanging = onTabChanging, .tabChanged = onTabChanged}},
    {(int)Test1::标签_第二页, "标签_第二页", ControlKind::LabelEx, onTab(2), 10, 60, 100, 20, "第二页"},
    {(int)Test1::列表1, "列表1", ControlKind::ReportList, onTab(1), 10, 50, 300, 120, nullptr},
    {(int)Test1::图标列表1, "图标列表1", ControlKind::IconList, onWindow, 420, 10, 160, 300, nullptr},
    {(int)Test1::图片框1, "图片框1", ControlKind::PictureBox, onWindow, 220, 40, 100, 60, nullptr},
};
static_assert(rowsMatchIds(kControls));

// Tabs are numbered from 1: tabTitle(2) gives the second title, and tab 1 is current after load.
constexpr TabDesign kTabs[] = {{"第一页", nullptr, 0}, {"第二页", nullptr, 0}};

const WindowDesign kDesign{"测试窗口", "测试窗口", 60, 60, 600, 380, kControls, kTabs};

// Loads the test window and destroys it again at the end.
class UiLayer : public ::testing::Test {
 protected:
  // A modeless load returns with the window living on this thread, so the tests call it directly
  // and pump its messages themselves.
  void SetUp() override { window = loadWindow(kDesign, LoadMode::Modeless); }
  void TearDown() override {
    destroyAndWait(window);
  }
  // Runs work on another thread while this one handles messages.
  template <class F>
  void onWorker(F work) {
    // The worker is not simply joined: join would block this thread, while the worker's window
    // calls wait for this thread to handle them, so neither side would move. Sleep(1) keeps the
    // pump loop from spinning.
    std::atomic<bool> done{false};
    std::thread t([&] {
      work();
      done = true;
    });
    while (!done) {
      processPendingEvents();
      Sleep(1);
    }
    t.join();
  }
  WindowRef window;
};

// The worker reads the text straight after setting it. Getting the new text back shows that
// setText had already run on the window's thread. raiseFeedback(2, 3) must call onFeedback on the
// test thread, giving a sum of 5.
TEST_F(UiLayer, WriteFromAnotherThreadLandsSynchronouslyOnTheWindowsThread) {
  std::string readBack;
  onWorker([&] {
    window[Test1::编辑框1].setText("来自线程");
    readBack = window[Test1::编辑框1].text();  // the write has landed when setText returns
    window[Test1::标签1].raiseFeedback(2, 3);
  });
  EXPECT_EQ(readBack, "来自线程");
  EXPECT_EQ(feedbackThread.load(), GetCurrentThreadId());
  EXPECT_EQ(feedbackSum.load(), 5);
  // The control is a wide window: the text reached it through code page 936.
  wchar_t wide[32] = {};
  // The narrow text went through code page 936, so the wide read must equal the escaped literal
  // below.
  GetWindowTextW(window[Test1::编辑框1].handle(), wide, 32);
  EXPECT_STREQ(wide, L"\u6765\u81ea\u7ebf\u7a0b");
}

// destroy only queues the request: exists() stays true until messages are handled. After that, a
// write from this thread or from a worker is dropped, and reads give empty text.
TEST_F(UiLayer, CallsOnADestroyedWindowAreDropped) {
  ControlRef edit = window[Test1::编辑框1];
  window.destroy();
  EXPECT_TRUE(window.exists());  // queued until the thread handles messages
  while (window.exists()) processPendingEvents();
  edit.setText("无人");
  EXPECT_EQ(edit.text(), "");
  onWorker([&] {
    edit.setText("无人");
    window.setCaption("无人");
  });
  EXPECT_EQ(window.caption(), "");
}

TEST_F(UiLayer, ControlsKeepTheirDesignPlaceAndCaption) {
  // Place and caption come straight from the button's design row: 220, 10, 80, 28 and "执行".
  EXPECT_EQ(window[Test1::按钮1].place(), (ControlPlace{220, 10, 80, 28}));
  EXPECT_EQ(window[Test1::按钮1].text(), "执行");
  EXPECT_EQ(window[Test1::标签_第二页].place(), (ControlPlace{10, 60, 100, 20}));
  EXPECT_EQ(window[Test1::标签_第二页].kind(), ControlKind::LabelEx);
  EXPECT_EQ(window[Test1::标签_第二页].name(), "标签_第二页");
  EXPECT_EQ(window.caption(), "测试窗口");
}

// Positions outside 0..100 are clamped: -5 reads back as 0 and 150 as 100, while 50 and both
// bounds stay as set.
TEST_F(UiLayer, ProgressIsClampedAndTheTickIsWritable) {
  struct {
    int set, expected;
  } cases[] = {{50, 50}, {-5, 0}, {150, 100}, {100, 100}, {0, 0}};
  for (auto c : cases) {
    window[Test1::进度条1].setPosition(c.set);
    EXPECT_EQ(window[Test1::进度条1].position(), c.expected) << c.set;
  }
  window[Test1::选择框1].setTicked(true);
  EXPECT_TRUE(window[Test1::选择框1].ticked());
  window[Test1::选择框1].setTicked(false);
  EXPECT_FALSE(window[Test1::选择框1].ticked());
}

TEST_F(UiLayer, TabChildrenShowOnlyOnTheirTab) {
  HWND second = window[Test1::标签_第二页].handle();
  HWND list = window[Test1::列表1].handle();
  // Right after load tab 1 is current, so the tab-1 list shows and the tab-2 label is hidden.
  EXPECT_EQ(window[Test1::选择夹1].currentTab(), 1);
  EXPECT_EQ(window[Test1::选择夹1].tabTitle(2), "第二页");
  EXPECT_FALSE(IsWindowVisible(second));
  EXPECT_TRUE(IsWindowVisible(list));
  int changing = tabChangingCalls, changed = tabChangedCalls;
  // A single change fires the changing callback once and the changed callback once.
  window[Test1::选择夹1].setCurrentTab(2);
  EXPECT_TRUE(IsWindowVisible(second));
  EXPECT_FALSE(IsWindowVisible(list));
  EXPECT_EQ(tabChangingCalls - changing, 1);
  EXPECT_EQ(tabChangedCalls - changed, 1);
  // A control the program hid stays hidden when its tab comes back.
  window[Test1::列表1].setVisible(false);
  window[Test1::选择夹1].setCurrentTab(1);
  EXPECT_FALSE(IsWindowVisible(list));
}

// Columns and rows are numbered from 1, and appendRow returns the new row's number. A write to row
// 3 while only 2 rows exist is dropped and reads back empty. selectedRow gives 0 when nothing is
// selected.
TEST_F(UiLayer, ReportListRowsAndCells) {
  ControlRef list = window[Test1::列表1];
  list.addColumn(40, "序号");
  list.addColumn(100, "包名");
  EXPECT_EQ(list.columnCount(), 2);
  EXPECT_EQ(list.columnTitle(2), "包名");
  EXPECT_EQ(list.columnWidth(1), 40);
  EXPECT_EQ(list.appendRow(), 1);
  EXPECT_EQ(list.appendRow(), 2);
  list.setCell(2, 2, "com.example.应用");
  list.setCell(3, 1, "past the last row");
  EXPECT_EQ(list.cell(2, 2), "com.example.应用");
  EXPECT_EQ(list.cell(3, 1), "");
  EXPECT_EQ(list.rowCount(), 2);
  EXPECT_EQ(list.selectedRow(), 0);
  list.selectRow(2);
  EXPECT_EQ(list.selectedRow(), 2);
  list.deleteAllRows();
  EXPECT_EQ(list.rowCount(), 0);
}

TEST_F(UiLayer, IconListItemsFillTheLayout) {
  ControlRef icons = window[Test1::图标列表1];
  auto font = std::make_shared<UiFont>(kUiFace, 11);
  // Layout elements are numbered in the order they are added: the picture element is 1 and the
  // text element is 2. Item cells are addressed by item and element.
  icons.addPictureElement(1, 5, 42, 45);
  icons.addTextElement(50, 6, 110, 30, font);
  EXPECT_EQ(icons.layoutElementCount(), 2);
  EXPECT_EQ(icons.appendItem(), 1);
  EXPECT_EQ(icons.appendItem(), 2);
  icons.setItemText(2, 2, "设备");
  icons.setItemPicture(2, 1, 1234);
  EXPECT_EQ(icons.itemText(2, 2), "设备");
  EXPECT_EQ(icons.itemPicture(2, 1), 1234);
  // Item 1 never had a picture set, so it reads kNoPicture.
  EXPECT_EQ(icons.itemPicture(1, 1), kNoPicture);
  EXPECT_EQ(icons.itemCount(), 2);
}

TEST_F(UiLayer, PictureBoxGivesItsBytesBackAsSet) {
  // Not a picture at all: shown as nothing, but kept byte for byte.
  Bytes bytes{'B', 'M', 0, 1, 2, 0xFF, 0};
  // These bytes cannot be shown as a picture, but picture() must still return them unchanged.
  window[Test1::图片框1].setPicture(bytes);
  EXPECT_EQ(window[Test1::图片框1].picture(), bytes);
  window[Test1::图片框1].setHandPointer(true);
  EXPECT_TRUE(window[Test1::图片框1].handPointer());
}

std::atomic<DWORD> createdOn{0};
// Filled by loadWindow's third argument, so the creation callback can reach the modal window.
WindowRef modalWindow;
void onModalCreated() {
  createdOn = GetCurrentThreadId();
  modalWindow.destroy();  // queued: the modal loop handles it
}
constexpr ControlDesign kModalControls[] = {
    {0, "标签1", ControlKind::Label, onWindow, 0, 0, 50, 20, "模态"}};
const WindowDesign kModalDesign{"模态窗口", "模态窗口", 10, 10, 200, 100, kModalControls, {}, onModalCreated};

TEST(ModalWindow, LoadsOnAWorkerAndRunsItsEventsThere) {
  DWORD worker = 0;
  bool goneWhenReturned = false;
  std::thread t([&] {
    worker = GetCurrentThreadId();
    // A modal load runs its own message loop on this worker. It returns only after the destroy
    // queued by the creation callback has been handled.
    loadWindow(kModalDesign, LoadMode::Modal, &modalWindow);
    goneWhenReturned = !modalWindow.exists();
  });
  t.join();
  EXPECT_EQ(createdOn.load(), worker);
  EXPECT_TRUE(goneWhenReturned);
  // Neither the modal window nor any earlier test's window may be left alive.
  EXPECT_EQ(liveWindowCount(), 0);
}

// The child half of the fault test: runs only when the parent asks for it.
TEST(RuntimeFaultChild, ReportsAndEnds) {
  // In a normal run the variable is absent and the test skips. The parent sets it before starting
  // this program as a child.
  const char* which = std::getenv("KESTRELPAD_FAULT_CHILD");
  if (!which) GTEST_SKIP() << "runs as a child of RuntimeFault tests";
  installCrashReport();
  if (std::string(which) == "window") {
    // A reference to a window that was never loaded: the call is expected to report a runtime
    // fault.
    ControlRef(0, 0).setText("x");  // a window that was never loaded
  } else if (std::string(which) == "divide") {
    // Truncates toward zero: -7 / 2 gives -3, not -4. The next call divides by zero.
    EXPECT_EQ(divideTruncated(-7, 2), -3);
    divideTruncated(1, 0);
  } else if (std::string(which) == "out of memory") {
    // Off the test's own thread, where nothing catches it.
    std::thread([] { throw std::bad_alloc(); }).join();
  } else if (std::string(which) == "too long") {
    std::thread([] {
      std::vector<std::uint32_t> v;
      // Asking for SIZE_MAX elements is beyond max_size, so reserve throws std::length_error. It
      // is thrown on a thread where nothing catches it.
      v.reserve(static_cast<std::size_t>(-1));
    }).join();
  } else {
    // volatile keeps the division from being folded or dropped, so it really runs at run time.
    volatile int zero = 0;
    volatile int r = 10 / zero;  // an unhandled crash
    (void)r;
  }
  // Reached only when the fault returned instead of ending the child.
  ADD_FAILURE() << "the fault did not end the program";
}

TEST(RuntimeFault, ShowsTheErrorBoxAndEndsWithMinusOne) {
  for (const char* which : {"window", "divide", "crash", "out of memory", "too long"}) {
    // Set only while the child starts, since the child takes its environment at creation. It is
    // cleared at once so that nothing later in this process sees it.
    SetEnvironmentVariableW(L"KESTRELPAD_FAULT_CHILD", toWide(which).c_str());
    child_process::Child child(L"\"" + child_process::ownPath() +
                               L"\" --gtest_filter=RuntimeFaultChild.ReportsAndEnds");
    SetEnvironmentVariableW(L"KESTRELPAD_FAULT_CHILD", nullptr);
    ASSERT_TRUE(child.started());
    HWND box = waitForMessageBox(child.pid(), kEventWaitMs);
    ASSERT_NE(box, nullptr) << which;
    EXPECT_EQ(messageBoxTitle(box), "错误");
    // rfind with start 0 checks only for a prefix: the text must begin with "运行时出错!".
    EXPECT_EQ(messageBoxText(box).rfind("运行时出错!", 0), 0u) << messageBoxText(box);
    pressOk(box);
    // An exit code of -1 reads back as the DWORD 0xFFFFFFFF.
    EXPECT_EQ(child.wait(kEventWaitMs), static_cast<DWORD>(-1)) << which;
  }
}

}  // namespace
