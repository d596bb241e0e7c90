#include "picture/bitmap_image.h"

Bytes BitmapImage::crossEdges() { return {}; }
Bytes BitmapImage::smoothVertical() { return {}; }
Bytes BitmapImage::smoothHorizontal() { return {}; }
Bytes BitmapImage::gradientEdges() { return {}; }
Bytes BitmapImage::grayscaleWeighted(double, double) { return {}; }
Bytes BitmapImage::grayscaleLuma() { return {}; }
Bytes BitmapImage::spreadWhite() { return {}; }
Bytes BitmapImage::spreadBlack() { return {}; }
Bytes BitmapImage::spreadWhiteThenBlack() { return {}; }
Bytes BitmapImage::spreadBlackThenWhite() { return {}; }
Bytes BitmapImage::grayscaleAverage() { return {}; }
Bytes BitmapImage::grayscaleMax() { return {}; }
Bytes BitmapImage::grayscaleMin() { return {}; }
Bytes BitmapImage::invertColors() { return {}; }

int BitmapImage::xorInts(int, int) { return 0; }
