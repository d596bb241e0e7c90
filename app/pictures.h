// The program's own pictures, built into it (drawn by scripts/make_pictures.py).
#pragma once

#include "platform/bytes.h"

// Each array pairs with the size constant of the same name plus Size, declared below in the same
// order.
extern const unsigned char kSplashGif[], kTrayIco[], kTab1Png[], kTab2Png[], kTab3Png[], kTab4Png[],
    kTab5Png[], kTab6Png[], kPhonePng[], kBatteryChargingGif[], kBatteryPng[];
extern const unsigned kSplashGifSize, kTrayIcoSize, kTab1PngSize, kTab2PngSize, kTab3PngSize, kTab4PngSize,
    kTab5PngSize, kTab6PngSize, kPhonePngSize, kBatteryChargingGifSize, kBatteryPngSize;

// Builds a Bytes from the size bytes starting at data, for example kTrayIco with kTrayIcoSize.
inline Bytes pictureBytes(const unsigned char* data, unsigned size) { return Bytes(data, data + size); }
