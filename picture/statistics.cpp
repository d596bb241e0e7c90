#include "picture/bitmap_image.h"

int BitmapImage::averageColor(int& red, int& green, int& blue) {
  red = green = blue = 0;
  return 0;
}
Bytes BitmapImage::thresholdByAverage() { return {}; }
Bytes BitmapImage::thresholdLocalMidrange() { return {}; }
Bytes BitmapImage::thresholdGlobalMidrange() { return {}; }
Bytes BitmapImage::medianFilter() { return {}; }
Bytes BitmapImage::threshold127() { return {}; }
Bytes BitmapImage::threshold127Inverted() { return {}; }
Bytes BitmapImage::thresholdAt(int) { return {}; }
Bytes BitmapImage::thresholdAtInverted(int) { return {}; }

int BitmapImage::rgb(int, int, int) { return 0; }
void BitmapImage::quickSort(Array1<int>&, bool) {}
int BitmapImage::maxAfterSort(Array1<int>&) { return 0; }
int BitmapImage::minAfterSort(Array1<int>&) { return 0; }
int BitmapImage::medianAfterSort(Array1<int>&) { return 0; }
void BitmapImage::swapInts(int&, int&) {}
