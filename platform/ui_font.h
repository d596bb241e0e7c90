// A font that controls and icon-list elements draw their text with.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi_owner.h"

class UiFont {
 public:
  // face in code page 936, size in points.
  UiFont(std::string_view face, int points, bool bold = false);
  HFONT handle() const { return font_.get(); }
  const std::string& face() const { return face_; }
  int points() const { return points_; }

 private:
  std::string face_;
  int points_;
  FontOwner font_;
};

using UiFontPtr = std::shared_ptr<const UiFont>;

// The face every window of the program is drawn in.
inline constexpr const char* kUiFace = "微软雅黑";
