// The global objects go at the program's end in a fixed order, each pointer
// cleared before its object goes: every object, as it goes, sees which others
// are still there.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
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

  GlobalReleaseWatcher before = setGlobalReleaseWatcher(
      [](std::string_view name) { goneInOrder.push_back(std::string(name) + " goes, leaving " + present()); });
  destroyGlobals();
  setGlobalReleaseWatcher(before);
  EXPECT_EQ(present(), "");
  // The order of creation, with the objects that others made in between.
  const std::vector<std::string> want = {
      "pictureImage goes, leaving DIAFSC",
      "picture sees DIAFSC",
      "devices goes, leaving IAFSC",
      "installCommandLine goes, leaving AFSC",
      "adbClient goes, leaving FSC",
      "client sees FSC",
      "deviceListFont goes, leaving SC",
      "font sees SC",
      "stateImages goes, leaving C",
      "codePageConverter goes, leaving ",
      "converter sees ",
  };
  EXPECT_EQ(goneInOrder, want);
}

}  // namespace
