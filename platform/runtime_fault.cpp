#include "platform/runtime_fault.h"

#include <windows.h>

#include <string>

#include "platform/wide.h"

[[noreturn]] void runtimeFault(std::string_view what) {
  std::string message = "运行时出错!\r\n\r\n";
  message.append(what);
  MessageBoxW(nullptr, toWide(message).c_str(), toWide("错误").c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
  ExitProcess(static_cast<UINT>(-1));
}
