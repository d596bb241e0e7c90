// Window design data: what each window holds, written as C++ tables next to
// the code that uses them. A control is named by its design name (the enum
// entry of its window, spelt as the designer wrote it) and never by number.
#pragma once

#include <windows.h>

#include <span>

enum class ControlKind {
  Label,          // the core run time's label: text, background colour, feedback event
  LabelEx,        // the skinned label: the same operations
  EditBox,
  Button,
  PictureButton,  // SuperbuttonEx
  CheckBox,       // ChoiceboxEx
  ProgressBar,
  PictureEx,      // GDI+ picture scaled to the control, PNG/ICO/animated GIF
  PictureBox,     // the core picture box: natural size, mouse events, bytes read back
  TabControl,     // SelectthefolderEx: icon tabs whose children show only on their tab
  ReportList,     // SuperlistboxEx
  IconList,       // IconboxEx
  MdiContainer,
  WindowSkin,     // WindowEx: borderless frame with its own title bar
  CommonDialog,   // never shown; kept so the design stays complete
};

// Where a control lives: on the window, on tab n of the window's tab control,
// or inside the window's MDI container.
struct ControlParent {
  enum Kind { Window, Tab, Mdi } kind = Window;
  int tab = 0;  // 1-based, for Tab
};
inline constexpr ControlParent onWindow{ControlParent::Window, 0};
inline constexpr ControlParent inMdi{ControlParent::Mdi, 0};
constexpr ControlParent onTab(int n) { return {ControlParent::Tab, n}; }

// Event handlers take what the event delivers; one type per shape of event.
using PlainHandler = void (*)();                     // clicked, created, changed, destroying
using IntHandler = void (*)(int);                    // tray kind, item number, new tab
using FeedbackHandler = void (*)(int, int);          // label feedback
using MouseHandler = void (*)(int x, int y, int keys);  // keys: Ctrl 1, Shift 2, Alt 4
using WindowHandler = void (*)(HWND);                // MDI child created

struct ControlEvents {
  PlainHandler clicked = nullptr;          // buttons, check box (after it flipped)
  FeedbackHandler feedback = nullptr;      // labels
  IntHandler itemReleased = nullptr;       // icon list: the item's 1-based number
  IntHandler tabChanging = nullptr;        // tab control, old tab still current: the new tab
  PlainHandler tabChanged = nullptr;       // tab control, new tab current
  PlainHandler doubleClicked = nullptr;    // report list: after the row became selected
  MouseHandler mouseMoved = nullptr;       // picture box, picture
  MouseHandler leftPressed = nullptr;      // picture box
  MouseHandler leftReleased = nullptr;     // picture box
  MouseHandler mouseDoubleClicked = nullptr;  // picture box
  WindowHandler childCreated = nullptr;    // MDI container
};

// Design-time looks that the tables may give; all optional.
struct ControlLook {
  bool hidden = false;      // not visible when the window opens
  bool multiline = false;   // edit boxes: several lines with a scroll bar
  // Multi-line edit boxes: long lines run on to the right under a second
  // scroll bar. Wrapping a line costs time that grows with the square of its
  // length in Wine's edit box (a 64 KiB line holds the window for seconds),
  // so a box that shows whatever a program printed does not wrap.
  bool unwrapped = false;
  bool readOnly = false;
  COLORREF background = CLR_INVALID;  // labels; CLR_INVALID: the parent's colour
  COLORREF foreground = CLR_INVALID;
  int fontSize = 0;         // points; 0: the window's font
  bool centred = false;     // labels
  const unsigned char* picture = nullptr;  // pictures: bytes shown from the start
  unsigned pictureSize = 0;
};

struct ControlDesign {
  int id;               // the window's control enum value; equal to the row's index
  const char* name;     // the design name, code page 936
  ControlKind kind;
  ControlParent parent;
  int x, y, width, height;
  const char* caption;  // initial text; nullptr for none
  ControlEvents events = {};
  ControlLook look = {};
};

struct TabDesign {
  const char* title;
  const unsigned char* icon;  // PNG bytes, 32 x 32
  unsigned iconSize;
};

// The skin's frame: a title strip the user drags the window by, the
// title text and the buttons on the right.
struct SkinDesign {
  bool showTitle = false;
  bool closeButton = false;
  bool minimizeButton = false;
  COLORREF titleBand = RGB(255, 255, 255);
  int bandHeight = 0;  // height of the coloured band at the top
  COLORREF background = RGB(255, 255, 255);
};

struct WindowDesign {
  const char* name;
  const char* caption;
  int x, y, width, height;  // the whole window, frame included
  std::span<const ControlDesign> controls;
  std::span<const TabDesign> tabs = {};  // of the window's one tab control
  PlainHandler created = nullptr;        // runs before the window shows
  PlainHandler destroying = nullptr;     // the window is about to be destroyed
  IntHandler trayEvent = nullptr;        // 1 left up, 2 left double-click, 3 right up
  SkinDesign skin = {};
};

// True when every row's id equals its index, so that an enum value names its row.
constexpr bool rowsMatchIds(std::span<const ControlDesign> rows) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].id != static_cast<int>(i)) return false;
  return true;
}
