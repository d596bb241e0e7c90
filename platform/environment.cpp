#include "platform/environment.h"

#include <windows.h>

#include "platform/wide.h"

std::optional<std::string> environmentVariable(const wchar_t* name) {
  // The value may change between the two calls; the second then asks again.
  std::wstring value;
  for (DWORD size = 1;;) {
    value.assign(size, L'\0');
    SetLastError(ERROR_SUCCESS);
    DWORD got = GetEnvironmentVariableW(name, value.data(), size);
    if (got == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (got < size) {
      value.resize(got);
      return fromWide(value);
    }
    size = got;
  }
}
