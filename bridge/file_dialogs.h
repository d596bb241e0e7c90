// The system's open and save dialogs, giving back the chosen path.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

// The dialog form of a "|"-separated filter text ("name|pattern|name|pattern"):
// every field followed by one zero byte, and a second zero byte after the
// last; "" when the text holds no field.
std::string dialogFilter(std::string_view filter);

// Both dialogs give the full path of the chosen file, "" when cancelled, when
// the dialog cannot be shown or when the path does not fit in 511 bytes. The
// dialog may move the process's current directory, on which every relative
// path of the program depends; it is set back afterwards unless keepCurrentDir.
// Without initialDir the dialog starts in the current directory.
std::string openFileDialog(HWND owner = nullptr,
                           std::optional<std::string_view> initialDir = std::nullopt,
                           std::string_view title = "打开文件",
                           std::string_view filter = "所有文件(*.*)|*.*",
                           bool keepCurrentDir = false);

// filterIndex is 1-based; 0 counts as 1.
std::string saveFileDialog(HWND owner = nullptr,
                           std::optional<std::string_view> initialDir = std::nullopt,
                           std::string_view title = "保存文件",
                           std::string_view filter = "TXT文档(*.txt)|*.txt|所有文件(*.*)|*.*",
                           int filterIndex = 1, bool keepCurrentDir = false);
