/*
 * Reports a fatal run-time fault in a task-modal message box and then ends the process.
 * installCrashReport sends unhandled structured exceptions and uncaught C++ exceptions to that
 * same report.
 */
#include "platform/runtime_fault.h"

#include <windows.h>

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "platform/wide.h"

[[noreturn]] void runtimeFault(std::string_view what) {
  std::string message = "运行时出错!\r\n\r\n";
  message.append(what);
  MessageBoxW(nullptr, toWide(message).c_str(), toWide("错误").c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
  ExitProcess(static_cast<UINT>(-1));
}

namespace {
LONG WINAPI reportCrash(EXCEPTION_POINTERS* info) {
  // When the record is missing, code 0 is reported under the general text.
  DWORD code = info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 0;
  const char* what = "程序异常";
  switch (code) {
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
      what = "除数为零";
      break;
    case EXCEPTION_ACCESS_VIOLATION:
      what = "内存访问错误";
      break;
    case EXCEPTION_STACK_OVERFLOW:
      what = "堆栈溢出";
      break;
    default:
      break;
  }
  char text[96];
  // The code is added in hex, so a fault without a text of its own still tells which exception
  // ended the program.
  std::snprintf(text, sizeof text, "%s (0x%08lX)", what, static_cast<unsigned long>(code));
  runtimeFault(text);
}
// An exception nobody catches (out of memory while reading a huge file, say)
// reaches here instead of abort(), which would end the program without a word
// and with exit code 3.
[[noreturn]] void reportUncaughtException() {
  std::string what = "未处理的异常";
  try {
    // The exception is rethrown only to learn its type; a terminate with no active exception keeps
    // the general text.
    if (std::exception_ptr e = std::current_exception()) std::rethrow_exception(e);
  } catch (const std::bad_alloc&) {
    what = "内存不足";
  } catch (const std::exception& e) {
    what += ": ";
    what += e.what();
  } catch (...) {
  }
  runtimeFault(what);
}
}  // namespace

void installCrashReport() {
  SetUnhandledExceptionFilter(reportCrash);
  std::set_terminate(reportUncaughtException);
}

int divideTruncated(int dividend, int divisor) {
  // The divisor is checked before dividing, so zero becomes a reported fault instead of a hardware
  // exception.
  if (divisor == 0) runtimeFault("除数为零");
  return dividend / divisor;
}
