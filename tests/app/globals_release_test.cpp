// The global objects go at the program's end in a fixed order, each pointer
// cleared before its object goes: every object, as it goes, sees which others
// are still there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/device_state.h"
#include "app/globals.h"
#include "bridge/adb_client.h"
#include "picture/bitmap_image.h"
#include "picture/code_page_converter.h"

namespace {

std::vector<std::string> goneInOrder;

// The globals still present, by their initials.
std::string present() {
  std::string s;
  if (pictureImage) s += 'P';
  if (devices) s += 'D';
  if (installCommandLine) s += 'I';
  if (adbClient) s += 'A';
  if (deviceListFont) s += 'F';
  if (stateImages) s += 'S';
  if (codePageConverter) s += 'C';
  return s;
}

struct WatchedPicture : BitmapImage {
  ~WatchedPicture() override { goneInOrder.push_back("picture sees " + present()); }
};
struct WatchedClient : AdbClient {
  ~WatchedClient() override { goneInOrder.push_back("client sees " + present()); }
};
struct WatchedConverter : CodePageConverter {
  ~WatchedConverter() override { goneInOrder.push_back("converter sees " + present()); }
};

template <class T, class Watched>
void watch(T*& global) {
  delete global;
  global = new Watched();
}

TEST(Globals, AreReleasedInTheirOrderEachClearedBeforeItGoes) {
  goneInOrder.clear();
  createGlobals();
  watch<BitmapImage, WatchedPicture>(pictureImage);
  watch<AdbClient, WatchedClient>(adbClient);
  watch<CodePageConverter, WatchedConverter>(codePageConverter);
  installCommandLine = new std::string("install");
  deviceListFont = UiFontPtr(new UiFont(kUiFace, 9), [](const UiFont* font) {
    goneInOrder.push_back("font sees " + present());
    delete font;
  });
  ASSERT_EQ(present(), "PDIAFSC");

  destroyGlobals();
  EXPECT_EQ(present(), "");
  const std::vector<std::string> want = {
      "picture sees DIAFSC",
      "client sees FSC",
      "font sees SC",
      "converter sees ",
  };
  EXPECT_EQ(goneInOrder, want);
}

}  // namespace
