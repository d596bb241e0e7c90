// A fault the program detects while it runs (an index out of range, a window
// that is not loaded, a division by zero): reported in a message box captioned
// "错误" whose text begins "运行时出错!", after which the program ends with -1.
#pragma once

#include <string_view>

[[noreturn]] void runtimeFault(std::string_view what);
