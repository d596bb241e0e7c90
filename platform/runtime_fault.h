// A fault the program detects while it runs (an index out of range, a window
// that is not loaded, a division by zero): reported in a message box captioned
// "错误" whose text begins "运行时出错!", after which the program ends with -1.
#pragma once

#include <string_view>

[[noreturn]] void runtimeFault(std::string_view what);

// From now on a crash (an access violation, an integer division by zero, ...)
// and a C++ exception that nobody catches are reported the same way instead
// of ending the program silently.
void installCrashReport();

// Whole-number division truncated toward zero; dividing by zero is a run-time fault.
int divideTruncated(int dividend, int divisor);
