#include "picture/bitmap_image.h"

Bytes BitmapImage::shiftHorizontal(int, int) { return {}; }
Bytes BitmapImage::shiftVertical(int, int) { return {}; }
Bytes BitmapImage::mirrorHorizontal() { return {}; }
Bytes BitmapImage::rotateByAngle(int, int*, int*) { return {}; }
Bytes BitmapImage::mirrorVertical() { return {}; }
