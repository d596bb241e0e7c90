// Clocks for the timing programs.
#pragma once

#include <windows.h>

// Milliseconds on the performance counter (<chrono> does not build with the
// GBK execution character set).
inline double nowMs() {
  static const double perMs = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / perMs;
}
