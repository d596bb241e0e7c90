// Single owners of GDI and USER handles: each releases its handle exactly once.
#pragma once

#include <windows.h>

#include "platform/handle_owner.h"

inline void releaseGdiObject(HGDIOBJ h) { DeleteObject(h); }
inline void releaseIcon(HICON h) { DestroyIcon(h); }
inline void deleteMemoryDc(HDC h) { DeleteDC(h); }  // a memory DC is deleted, never released

using FontOwner = HandleOwner<HFONT, releaseGdiObject>;
using BitmapOwner = HandleOwner<HBITMAP, releaseGdiObject>;
using BrushOwner = HandleOwner<HBRUSH, releaseGdiObject>;
using IconOwner = HandleOwner<HICON, releaseIcon>;
using MemoryDcOwner = HandleOwner<HDC, deleteMemoryDc>;

// A device context for painting into a window's client area.
class PaintScope {
 public:
  explicit PaintScope(HWND w) : w_(w) { dc_ = BeginPaint(w, &ps_); }
  ~PaintScope() { EndPaint(w_, &ps_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC dc() const { return dc_; }

 private:
  HWND w_;
  PAINTSTRUCT ps_{};
  HDC dc_;
};

// Selects an object into a DC for the scope's life and puts the old one back.
class SelectScope {
 public:
  SelectScope(HDC dc, HGDIOBJ obj) : dc_(dc), old_(obj ? SelectObject(dc, obj) : nullptr) {}
  ~SelectScope() {
    if (old_) SelectObject(dc_, old_);
  }
  SelectScope(const SelectScope&) = delete;
  SelectScope& operator=(const SelectScope&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A memory DC that is deleted (not released) at the end.
class MemoryDc {
 public:
  explicit MemoryDc(HDC like) : dc_(CreateCompatibleDC(like)) {}
  ~MemoryDc() {
    if (dc_) DeleteDC(dc_);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};
