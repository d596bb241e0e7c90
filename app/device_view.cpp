#include "app/device_view.h"

#include "app/device_state.h"
#include "app/main_window.h"
#include "app/pictures.h"
#include "app/worker_writes.h"
#include "bridge/adb_client.h"
#include "bridge/common_routines.h"
#include "platform/gdiplus_picture.h"
#include "platform/picture_decode.h"

Worker batteryThread;

namespace {

// The live preview of the device shown; empty when none.
Worker previewThread;

constexpr int kBatteryPassMs = 10000;

ControlRef control(MainControl id) { return mainWindow[id]; }

}  // namespace

DevicePanelText devicePanelText(std::string_view properties, std::string_view screenSize) {
  // Only the Android version's key holds the opening "[": the others match
  // the first property whose name ends so.
  auto value = [&](std::string_view key) { return textBetween(properties, key, "]"); };
  std::string brand = value("ro.product.brand]: [");
  std::string model = value("ro.product.model]: [");
  std::string buildNumber = value("sys.build.display.id]: [");
  std::string androidVersion = value("[ro.build.version.release]: [");
  std::string processor = value("ro.product.cpu.abi]: [");
  std::string simOperator = value("gsm.sim.operator.spn]: [");
  std::string baseband = value("gsm.version.baseband]: [");
  std::string hostName = value("hostname]: [");
  std::string securityPatch = value("build.version.security_patch]: [");
  std::string kernel = value("build.kernel.id]: [");

  DevicePanelText panel;
  panel.headline = brand + " " + model + " (" + hostName + ")";
  const std::pair<const char*, std::string_view> lines[] = {
      {"品牌：", brand},
      {"型号：", model},
      {"手机名称：", hostName},
      {"屏幕分辨率：", screenSize},
      {"处理器：", processor},
      {"安卓版本：", androidVersion},
      {"版本号：", buildNumber},
      {"SIM卡状态：", simOperator},
      {"基带版本：", baseband},
      {"内核版本：", kernel},
      {"Android安全补丁基本：", securityPatch},
  };
  for (const auto& [label, text] : lines) {
    panel.lines += label;
    panel.lines += text;
    panel.lines += "\r\n\r\n";
  }
  panel.lines.resize(panel.lines.size() - 2);  // the last line ends in one CR LF
  return panel;
}

std::string withoutTrailingCr(std::string_view value) {
  if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
  return std::string(value);
}

void showDeviceInfo() {
  int index = currentDeviceIndex;
  DevicePtr device = deviceAt(index);
  if (!device || !device->online) return;
  batteryThread = startWorker(batteryMonitor, index);

  // A failed listing leaves the output empty and every value blank.
  std::string output;
  adbClient->runAdb(device->serial, "shell getprop", &output);
  output = percentDecode(output, true);
  std::string screenSize = adbClient->getScreenSize(*device);
  devices->setScreenSize(index, screenSize);

  DevicePanelText panel = devicePanelText(output, screenSize);
  control(MainControl::标签EX3).setText("硬件信息");
  control(MainControl::标签EX2).setText(panel.headline);
  ControlRef lines = control(MainControl::编辑框EX1);
  lines.setText(lines.text() + panel.lines);  // appended: clearDeviceInfo empties it
  control(MainControl::图片框EX1).setPicture(pictureBytes(kPhonePng, kPhonePngSize));
  previewThread = startWorker(screenPreview, index);
}

void clearDeviceInfo() {
  control(MainControl::标签EX2).setText("");
  control(MainControl::标签EX3).setText("");
  control(MainControl::编辑框EX1).setText("");
  ControlRef picture = control(MainControl::图片框EX1);
  picture.setPicture(Bytes());
  picture.redraw();
}

void stopBatteryMonitor() {
  control(MainControl::图片框EX2).setAnimated(false);
  if (batteryThread) {
    batteryThread.requestStop();
    batteryThread = Worker();
    control(MainControl::图片框EX2).setVisible(false);
    control(MainControl::标签EX4).setVisible(false);
  }
  previewThread.requestStop();
  previewThread = Worker();
}

void batteryMonitor(int index) {
  enum class Shown { nothing, charging, notCharging } shown = Shown::nothing;
  for (;;) {
    if (stopRequested()) return;
    DevicePtr device = deviceAt(index);
    if (!device || !device->online) return;
    BatteryInfo info;
    adbClient->getBatteryInfo(*device, info);
    std::string status = withoutTrailingCr(info.status);
    std::string level = withoutTrailingCr(info.level);
    Shown wanted = status == "2" ? Shown::charging : Shown::notCharging;
    writeUnlessStopped([&] {
      ControlRef picture = control(MainControl::图片框EX2);
      // Setting the same picture again would restart the animation every pass.
      if (wanted != shown) {
        bool charging = wanted == Shown::charging;
        picture.setPicture(charging ? pictureBytes(kBatteryChargingGif, kBatteryChargingGifSize)
                                    : pictureBytes(kBatteryPng, kBatteryPngSize));
        picture.setAnimated(charging);
        shown = wanted;
      }
      if (!status.empty()) {
        ControlRef percentage = control(MainControl::标签EX4);
        percentage.setText(level + "%");
        picture.setVisible(true);
        percentage.setVisible(true);
      }
    });
    if (!sleepUnlessStopped(kBatteryPassMs)) return;
  }
}

void screenPreview(int index) {
  while (!stopRequested()) {
    DevicePtr device = deviceAt(index);
    if (!device || !device->online) return;
    Bytes png = adbClient->captureScreenPng(*device);
    // Decoded here, so that the window's thread only shows it while this
    // worker already captures the next one, and by the screenshot tab's
    // reader: the device's bytes are a picture from outside like any file.
    Pixels pixels = decodePictureFile(png);
    // A failed capture keeps the last picture. The next one waits: a device
    // that stays listed but cannot capture (a network device that dropped, a
    // device that refuses screencap) would otherwise be asked several times a
    // second for as long as that lasts. Bytes that do not decode (no picture
    // the screenshot tab would open, one too large, a PNG cut short) are a
    // failed capture too.
    if (pixels.empty()) {
      sleepUnlessStopped(kFailedCaptureWaitMs);
      continue;
    }
    // The control holds the bytes as they came, the picture their pixels.
    SharedBytes shot = std::make_shared<const Bytes>(std::move(png));
    auto decoded = std::make_unique<GdiplusPicture>(std::move(pixels));
    writeUnlessStopped([&] { control(MainControl::图片框EX1).setPicture(shot, std::move(decoded)); });
  }
}
