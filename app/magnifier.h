// The screenshot tab's magnifier: the 21 x 21 pixels around a point of the
// picture, each shown as a block of 10 x 10, with a black grid between the
// blocks and four orange squares around the centre block, which stays clear
// and shows the pixel under the cursor.
//
// Both ways of filling it read the picture from `source` (a device context
// holding the picture at its top-left, width x height pixels), write the
// 210 x 210 view into `target` at (0, 0) and use `scratch` (a memory DC) for
// their snapshot, which lives for the one call. Either does nothing when a
// device context is missing.
#pragma once

#include <windows.h>

inline constexpr int kMagnifierSide = 210;
inline constexpr int kMagnifiedPixels = 21;
inline constexpr int kMagnifiedBlock = 10;
// Red 255, green 128, blue 0, as 0x00BBGGRR.
inline constexpr COLORREF kMagnifierMarkColour = 0x0080FF;

// Copies only the 21 x 21 square centred on (x, y); where the square lies
// beyond the picture's edges the view is black.
void magnifyAround(HDC target, HDC source, int width, int height, int x, int y, HDC scratch);

// The same view through a snapshot of the whole picture first (about 10 MB
// for a phone's screenshot); where the square lies beyond the picture's edges
// the blit decides what shows. Kept to time and to check magnifyAround by.
void magnifyThroughWholeSnapshot(HDC target, HDC source, int width, int height, int x, int y, HDC scratch);

// Lines at left + 10, 20, ..., 200 across and at 10, 20, ..., 200 down, in
// the DC's own pen, then the four 9 x 9 squares in kMagnifierMarkColour just
// inside the cells above, left of, right of and below the centre cell, each
// filled at once.
void drawMagnifierGrid(int left, HDC dc);

// The same grid with the squares set pixel by pixel, the first way of drawing
// them. Kept to time and to check drawMagnifierGrid by.
void drawMagnifierGridPixelByPixel(int left, HDC dc);
