#include "bridge/file_dialogs.h"

#include <commdlg.h>

#include "platform/runtime.h"
#include "platform/text.h"
#include "platform/wide.h"

std::string dialogFilter(std::string_view filter) {
  std::vector<std::string> fields = text::split(filter, "|");
  if (fields.empty()) return "";
  std::string built;
  for (const std::string& field : fields) {
    built += field;
    built += '\0';
  }
  built += '\0';
  return built;
}

namespace {

enum class DialogKind { open, save };

std::string runFileDialog(DialogKind kind, HWND owner, std::optional<std::string_view> initialDir,
                          std::string_view title, std::string_view filter, int filterIndex,
                          bool keepCurrentDir) {
  // Kept wide: the current directory (the program's folder) may hold
  // characters that code page 936 lacks, and must be set back exactly.
  std::wstring remembered = currentDirectoryWide();
  std::string builtFilter = dialogFilter(filter);
  std::string start = initialDir ? std::string(*initialDir) : fromWide(remembered);
  std::string titleText(title);
  char file[513] = {};
  char fileTitle[512];
  for (char& c : fileTitle) c = ' ';
  char noExtension[1] = {};

  OPENFILENAMEA ofn{};
  ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;  // the form without the places bar fields (76 bytes when 32-bit)
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = builtFilter.empty() ? nullptr : builtFilter.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(filterIndex);
  ofn.lpstrFile = file;
  ofn.nMaxFile = 512;
  ofn.lpstrFileTitle = fileTitle;
  ofn.nMaxFileTitle = sizeof fileTitle;
  // A folder that code page 936 cannot name would reach the dialog garbled:
  // leave the start to the dialog instead.
  ofn.lpstrInitialDir = initialDir || fitsCodePage(remembered) ? start.c_str() : nullptr;
  ofn.lpstrTitle = titleText.c_str();
  ofn.Flags = 0;
  if (kind == DialogKind::save) ofn.lpstrDefExt = noExtension;

  BOOL chosen = kind == DialogKind::open ? GetOpenFileNameA(&ofn) : GetSaveFileNameA(&ofn);
  if (!keepCurrentDir && !remembered.empty()) SetCurrentDirectoryW(remembered.c_str());
  return chosen ? text::upToZero(std::string_view(file, sizeof file)) : std::string();
}

}  // namespace

std::string openFileDialog(HWND owner, std::optional<std::string_view> initialDir,
                           std::string_view title, std::string_view filter, bool keepCurrentDir) {
  return runFileDialog(DialogKind::open, owner, initialDir, title, filter, 1, keepCurrentDir);
}

std::string saveFileDialog(HWND owner, std::optional<std::string_view> initialDir,
                           std::string_view title, std::string_view filter, int filterIndex,
                           bool keepCurrentDir) {
  return runFileDialog(DialogKind::save, owner, initialDir, title, filter,
                       filterIndex == 0 ? 1 : filterIndex, keepCurrentDir);
}
