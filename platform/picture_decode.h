// Decoding picture bytes into 32-bit pixels: PNG, JPEG and BMP at natural size
// (the core picture box), and any format GDI+ knows scaled to a size (the
// skinned pictures and the image group).
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/bytes.h"
#include "platform/gdi_owner.h"
#include "platform/picture_codecs.h"

// A PNG, JPEG or BMP at natural size, by our own decoders or, for the forms
// they leave out (a CMYK JPEG, say), by GDI+, so that every
// picture GDI+ reads shows too; empty for bytes that isDecodablePicture
// refuses and for a BMP of a form our reader takes but refuses as damaged
// (GDI+ never sees those), and for pictures neither decodes.
Pixels decodePictureFile(const Bytes& bytes);

// Whatever GDI+ decodes (PNG, ICO, GIF, JPEG, BMP), first frame, scaled to
// width x height; empty when it does not decode.
Pixels decodeScaledWithGdiplus(const Bytes& bytes, int width, int height);

// A 32-bit top-down DIB section with premultiplied alpha, ready for AlphaBlend.
BitmapOwner makeAlphaBitmap(const Pixels& pixels);

// Draws a bitmap made by makeAlphaBitmap at (x, y), blending over what is
// there; scaled to width x height when they are given.
void drawAlphaBitmap(HDC dc, HBITMAP bitmap, int x, int y, int width = 0, int height = 0);

// Starts GDI+ for the whole process once; later calls do nothing.
void ensureGdiplus();
