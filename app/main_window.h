// The main window: its design (every control with its place, size, caption
// and events), its creation and the state that its actions share.
#pragma once

#include "platform/ui.h"

// The title of the program's own message boxes.
inline constexpr const char* kProgramBoxTitle = "Kestrelpad 助手";

enum class MainControl {
  窗口EX1,
  标签EX1,
  选择框EX1,
  图标列表_设备,
  图片框_分隔条,
  图片框EX2,
  标签EX4,
  选择夹EX1,
  图片框2,
  标签_颜色,
  MDI窗口1,
  图片框1,
  标签EX2,
  标签EX3,
  编辑框EX1,
  图片框EX1,
  标签EX5,
  编辑框_命令,
  按钮_执行,
  编辑框_命令返回,
  编辑框EX2,
  编辑框EX3,
  按钮EX5,
  按钮EX6,
  超级列表框EX1,
  按钮EX1,
  按钮EX2,
  按钮EX3,
  按钮EX4,
  按钮EX8,
  通用对话框1,
  超级按钮EX1,
  超级按钮EX3,
  超级按钮EX2,
  标签EX12,
  编辑框_RGB,
  标签EX6,
  编辑框_当前颜色,
  标签EX11,
  编辑框_颜色16,
  标签EX7,
  编辑框_当前坐标,
  标签EX8,
  编辑框_起点坐标,
  标签EX9,
  编辑框_终点坐标,
  标签EX10,
  标签_图片尺寸,
  编辑框EX4,
  按钮EX7,
  超级按钮EX4,
  超级按钮EX5,
  超级按钮EX6,
  超级按钮EX7,
  超级按钮EX8,
};

extern const WindowDesign MainWindow;
extern WindowRef mainWindow;

void onMainWindowCreated();
void initMainWindowUi();
void layoutDeviceList();
// 1 left button up, 2 left double-click, 3 right button up; nothing happens.
void onTrayEvent(int kind);

// A device is selected and online: what every device action checks first.
bool hasValidCurrentDevice();

// The device-list item's elements, in layout order.
enum DeviceItemElement { kStatePicture = 1, kModelText = 2, kStateText = 3 };
inline constexpr unsigned kStateTextColour = 0xFF8D9943;  // ARGB, online and offline alike
