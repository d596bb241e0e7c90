// The run time's services beside the windows: files, clipboard, threads,
// the end of the program and picture decoding.
#include <gtest/gtest.h>
#include <windows.h>

// jpeglib.h needs FILE declared first.
#include <cstdio>
#include <jpeglib.h>

#include <atomic>
#include <cstring>

#include "platform/files.h"
#include "platform/handle_owner.h"
#include "platform/picture_decode.h"
#include "platform/runtime.h"
#include "platform/threads.h"
#include "platform/ui.h"
#include "platform/wide.h"
#include "platform/workers.h"
#include "tests/support/files.h"
#include "tests/support/test_pictures.h"
#include "tests/support/wait.h"

namespace {

TEST(Files, WholeFileRoundTripKeepsEveryByte) {
  TempDir dir("whole-file");
  std::string path = dir.file("数据.bin");
  Bytes bytes{0, 13, 10, 0xFF, 0x80, 0};
  EXPECT_TRUE(writeWholeFile(path, bytes));
  EXPECT_TRUE(isFile(path));
  EXPECT_EQ(readWholeFile(path), bytes);
  EXPECT_TRUE(writeWholeFile(path, {}));  // overwritten, not appended
  EXPECT_TRUE(readWholeFile(path).empty());
  EXPECT_TRUE(readWholeFile(dir.file("missing")).empty());
  EXPECT_FALSE(isFile(dir.path()));  // a folder is no file
  // A file too large to be read whole reads as none, like a missing one.
  writeSparseFile(path, bytes, kMostWholeFileBytes + 1);
  EXPECT_FALSE(tryReadWholeFile(path).has_value());
  EXPECT_TRUE(readWholeFile(path).empty());
}

// A file replaced whole holds the new bytes or stays as it was, never a part
// of either, and a replacement that fails leaves no new file beside it.
TEST(Files, AReplacedFileHoldsTheNewBytesOrStaysAsItWas) {
  enum class Before { nothing, file, readOnlyFile, openFile, folder, noFolder };
  const struct {
    const char* what;
    Before before;
    bool replaced;
  } cases[] = {
      {"no file yet", Before::nothing, true},
      {"a file", Before::file, true},
      {"a read-only file", Before::readOnlyFile, false},
      {"a file that another holds open and may not be deleted", Before::openFile, false},
      {"a folder of that name", Before::folder, false},
      {"a folder that has gone", Before::noFolder, false},
  };
  const Bytes bytes{0, 13, 10, 0xFF, 0x80, 0};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir("replace");
    std::string path = dir.file(c.before == Before::noFolder ? "gone\\图片.png" : "图片.png");
    std::wstring wide = toWide(path);
    if (c.before == Before::file || c.before == Before::readOnlyFile || c.before == Before::openFile)
      writeFileBytes(path, "earlier");
    OwnedHandle held;
    if (c.before == Before::openFile) {
      held.reset(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                             nullptr));
      ASSERT_TRUE(held);
    }
    if (c.before == Before::readOnlyFile) {
      ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    if (c.before == Before::folder) {
      ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr));
    }

    EXPECT_EQ(replaceWholeFile(path, bytes), c.replaced);
    if (c.replaced) {
      EXPECT_EQ(readWholeFile(path), bytes);
    } else if (c.before == Before::readOnlyFile || c.before == Before::openFile) {
      EXPECT_EQ(readFileBytes(path), "earlier");
    } else if (c.before == Before::folder) {
      EXPECT_TRUE(fileExists(path) && !isFile(path));
    }
    int entries = 0;
    WIN32_FIND_DATAW found;
    if (HANDLE search = FindFirstFileW(toWide(dir.path() + "\\*").c_str(), &found); search != INVALID_HANDLE_VALUE) {
      do entries += std::wstring(found.cFileName) != L"." && std::wstring(found.cFileName) != L"..";
      while (FindNextFileW(search, &found));
      FindClose(search);
    }
    EXPECT_EQ(entries, c.before == Before::noFolder ? 0 : 1);
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);  // so that the folder can go
  }
}

TEST(Clipboard, TextRoundTripsThroughCodePage936) {
  ASSERT_TRUE(setClipboardText("颜色：255,128,0\r\n坐标：1,2"));
  EXPECT_EQ(clipboardText(), "颜色：255,128,0\r\n坐标：1,2");
}

TEST(CodePage, TellsWhetherAWidePathSurvivesCodePage936) {
  struct Case {
    const wchar_t* text;
    bool fits;
  } cases[] = {
      {L"", true},
      {L"C:\\Program Files\\kestrelpad", true},
      {L"D:\\\u5de5\u5177 \u52a9\u624b", true},       // Chinese, and a blank
      {L"C:\\Users\\Fran\u00e7ois", false},            // would become a plain "c"
      {L"C:\\Users\\\u3094", false},                    // a kana that code page 936 lacks
      {L"C:\\Users\\\U0001F600", false},                // an emoji
  };
  for (const Case& c : cases) EXPECT_EQ(fitsCodePage(c.text), c.fits) << fromWide(c.text, CP_UTF8);
}

std::atomic<int> received{0};
void takesInt(int value) { received = value; }
std::atomic<bool> plainRan{false};
void plain() { plainRan = true; }
TEST(Threads, StartWithAndWithoutAnArgument) {
  ASSERT_TRUE(startThread(takesInt, 42));
  ASSERT_TRUE(startThread(plain));
  EXPECT_TRUE(waitUntil([] { return received == 42 && plainRan; }));
  EXPECT_EQ(received, 42);
  EXPECT_TRUE(plainRan);
}

// Sleeps until it is asked to stop, then leaves its mark.
std::atomic<bool> sleeperSleeping{false}, sleeperEnded{false};
void sleepsUntilStopped() {
  sleeperSleeping = true;
  while (sleepUnlessStopped(60000)) {
  }
  sleeperEnded = true;
}
TEST(Workers, WaitFinishedWaitsUntilTheRoutineHasReturnedOrTheTimeIsUp) {
  EXPECT_TRUE(Worker().waitFinished(0));  // an empty handle names no running worker
  Worker worker = startWorker(sleepsUntilStopped);
  ASSERT_TRUE(worker);
  ASSERT_TRUE(waitUntil([] { return sleeperSleeping.load(); }));
  // The routine is at its sleep, which ends only on request: a wait for it
  // runs out, and takes its whole time to do so.
  ULONGLONG start = GetTickCount64();
  EXPECT_FALSE(worker.waitFinished(200));
  EXPECT_GE(GetTickCount64() - start, 180u);
  EXPECT_FALSE(sleeperEnded);
  worker.requestStop();
  EXPECT_TRUE(worker.waitFinished(kEventWaitMs));
  EXPECT_TRUE(sleeperEnded);  // the routine's last step happened before the wait returned
  EXPECT_TRUE(worker.finished());
}

std::atomic<int> endRuns{0};
void atEnd() { ++endRuns; }

constexpr ControlDesign kOne[] = {{0, "编辑框1", ControlKind::EditBox, onWindow, 0, 0, 100, 20, "前"}};
const WindowDesign kShutdownDesign{"关闭", "关闭", 0, 0, 200, 100, kOne};

TEST(ProgramEnd, RunsItsRoutinesOnceAndDropsLaterWrites) {
  WindowRef window = loadWindow(kShutdownDesign, LoadMode::Modeless);
  atProgramEnd(atEnd);
  EXPECT_FALSE(shutdownBegun());
  endProgram();
  endProgram();
  EXPECT_EQ(endRuns, 1);
  EXPECT_TRUE(shutdownBegun());
  ControlRef(window.id(), 0).setText("后");
  wchar_t text[16] = {};
  GetWindowTextW(GetWindow(window.handle(), GW_CHILD), text, 16);
  EXPECT_STREQ(text, L"\u524d");  // still the design's text
  EXPECT_EQ(ControlRef(window.id(), 0).text(), "");
}

std::string bmp2x2() {
  // 24-bit, bottom-up, rows padded to 4 bytes: blue, green / red, white.
  unsigned char file[] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                          40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,
                          16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          0, 0, 255, 255, 255, 255, 0, 0,   // bottom row: red, white
                          255, 0, 0, 0, 255, 0, 0, 0};       // top row: blue, green
  return std::string(reinterpret_cast<char*>(file), sizeof file);
}

// bmp2x2 with 32-bit header fields overwritten: {byte offset, value}.
Bytes bmpWith(std::initializer_list<std::pair<size_t, std::uint32_t>> fields) {
  std::string bmp = bmp2x2();
  for (auto [offset, value] : fields) std::memcpy(&bmp[offset], &value, sizeof value);
  return Bytes(bmp.begin(), bmp.end());
}
constexpr size_t kBmpHeaderSize = 14, kBmpWidth = 18, kBmpHeight = 22, kBmpBits = 28, kBmpColoursUsed = 46;

Bytes jpegOf(int width, int height) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(width) * 3, 200);
  while (info.next_scanline < info.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&info, &p, 1);
  }
  jpeg_finish_compress(&info);
  Bytes bytes(out, out + size);
  jpeg_destroy_compress(&info);
  free(out);
  return bytes;
}

// The JPEG with the size in its frame header changed; its data stays as it was.
Bytes jpegClaiming(Bytes jpeg, int width, int height) {
  for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = static_cast<unsigned char>(height >> 8), jpeg[i + 6] = static_cast<unsigned char>(height);
      jpeg[i + 7] = static_cast<unsigned char>(width >> 8), jpeg[i + 8] = static_cast<unsigned char>(width);
      break;
    }
  }
  return jpeg;
}

// Found by fuzzing: 253 bytes of JPEG whose frame claims 65476 x 65496 pixels.
Bytes fuzzedHugeJpeg() {
  static const char bytes[] =
      "\xFF\xD8\xFF\xE0\x00\x10\x4A\x46\x49\x46\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xDB\x00\x43"
      "\x00\x06\x04\x05\x06\x05\x04\x06\x06\x05\x06\x07\x07\x06\x08\x0A\x10\x0A\x0A\x09\x09\x0A\x14\x0E"
      "\x06\x0F\x0C\x10\x17\x14\x18\x18\x17\x14\x16\x16\x1A\x1D\x25\x1F\x1A\x1B\x23\x1C\x16\x16\x20\x2C"
      "\x20\x23\x26\x27\x29\x2A\x29\x19\x1F\x2D\x30\x2D\x28\x30\x25\x28\x29\x28\xFF\xDB\x00\x43\x01\x07"
      "\x07\x07\x0A\x08\x0A\x13\x0A\x0A\x13\x28\x1A\x16\x1A\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28"
      "\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28"
      "\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\x28\xFF\xC0\x00\x11\x08\xFF\xD8\xFF\xC4"
      "\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xC4\x00\x15\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x11\xFF\xDA\x00\x0C\x03\x01\x00"
      "\x02\x11\x03\x11\x00\x3F\x00\x45\xE1\x2D\xB9\x02\xED\xC7\xB6\x6A\x05\xA9\x3E\x15\x36\x21\x9B\xEE"
      "\xEA\x48\x3F\xFF\xFF\xFF\xFF\xB4\xEE\x84\x3D\xFF\xD9";
  return Bytes(bytes, bytes + sizeof bytes - 1);
}

TEST(PictureDecode, PngJpegAndBmpAtNaturalSizeAndNothingForTheRest) {
  Bytes png = readWholeFile(fixturePath("../../app/pictures/Image/connect_succeed_g.png"));
  ASSERT_FALSE(png.empty());
  std::string bmp = bmp2x2();
  struct {
    const char* what;
    Bytes bytes;
    int width, height;
  } cases[] = {
      {"png", png, 50, 60},
      {"jpeg", jpegOf(7, 5), 7, 5},
      {"bmp", Bytes(bmp.begin(), bmp.end()), 2, 2},
      // Fault guarded: a side above 32768 was refused, though the picture is
      // well within the pixel limit (a long scrolled screenshot), and read as 0x0.
      {"24-bit bmp of 40000 x 2", greyBmp(40000, 2), 40000, 2},
      {"24-bit bmp of 720 x 40000", greyBmp(720, 40000), 720, 40000},
      {"cut png", Bytes(png.begin(), png.begin() + 40), 0, 0},
      {"cut bmp", Bytes(bmp.begin(), bmp.begin() + 60), 0, 0},
      {"jpeg too large for memory", jpegClaiming(jpegOf(7, 5), 65000, 65000), 0, 0},
      {"jpeg of 12000 x 12000 in a few hundred bytes", jpegClaiming(jpegOf(7, 5), 12000, 12000), 0, 0},
      {"fuzzed jpeg of 65476 x 65496", fuzzedHugeJpeg(), 0, 0},
      // Header fields whose products wrap round in 32 bits must not pass for a small picture.
      {"bmp of 32768 x 32768 in 70 bytes", bmpWith({{kBmpWidth, 32768}, {kBmpHeight, 32768}, {kBmpBits, 32}}), 0, 0},
      {"bmp whose palette count wraps", bmpWith({{kBmpBits, 8}, {kBmpColoursUsed, 0x40000001}}), 0, 0},
      {"bmp whose palette lies past the end", bmpWith({{kBmpBits, 8}, {kBmpHeaderSize, 0xFFFFFFF0}, {kBmpColoursUsed, 2}}), 0, 0},
      {"8-bit bmp with its two colours", bmpWith({{kBmpBits, 8}, {kBmpColoursUsed, 2}}), 2, 2},
      {"gif", Bytes{'G', 'I', 'F', '8', '9', 'a'}, 0, 0},
      {"nothing", Bytes{}, 0, 0},
  };
  for (auto& c : cases) {
    Pixels p = decodePicture(c.bytes);
    EXPECT_EQ(p.width, c.width) << c.what;
    EXPECT_EQ(p.height, c.height) << c.what;
  }
  Pixels b = decodePicture(Bytes(bmp.begin(), bmp.end()));
  ASSERT_EQ(b.argb.size(), 4u);
  EXPECT_EQ(b.argb[0], 0xFF0000FFu);  // top left blue
  EXPECT_EQ(b.argb[1], 0xFF00FF00u);  // top right green
  EXPECT_EQ(b.argb[2], 0xFFFF0000u);  // bottom left red
  EXPECT_EQ(b.argb[3], 0xFFFFFFFFu);
}

// A 4 x 1 BMP of `bits` per pixel whose header counts every colour the bits
// can index, of which only the first `written` stand in front of its one row.
Bytes paletteBmp(int bits, std::uint32_t written) {
  std::string bmp = bmp2x2().substr(0, 54);
  std::uint32_t fields[][2] = {{2, 54 + 4 * written + 4}, {10, 54 + 4 * written}, {kBmpWidth, 4},
                               {kBmpHeight, 1}, {kBmpBits, static_cast<std::uint32_t>(bits)}, {34, 4},
                               {kBmpColoursUsed, 0}};
  for (auto [offset, value] : fields) std::memcpy(&bmp[offset], &value, sizeof value);
  for (std::uint32_t i = 0; i < written; ++i) bmp += std::string({'\x80', '\x80', static_cast<char>(i), '\0'});
  bmp += std::string({'\x1B', '\x1B', '\x1B', '\x1B'});  // at 2 bits: indexes 0, 1, 2 and 3
  return Bytes(bmp.begin(), bmp.end());
}

// Fault guarded: a BMP whose header put its pixel data beyond the end of the
// file went to GDI+, which read on past the end of the bytes; one whose
// palette lay beyond it went to GDI+ too, which showed it grey.
TEST(PictureDecode, ABmpGoesToADecoderOnlyWhenItsPaletteAndPixelDataLieWithinIt) {
  Bytes cut = bmpWithPixelDataAt(54);
  cut.pop_back();
  Bytes runsAtTheEnd = runLengthGapsBmp(false);
  for (int i = 0; i < 4; ++i) runsAtTheEnd[10 + i] = static_cast<std::uint8_t>(runsAtTheEnd.size() >> (8 * i));
  struct {
    const char* what;
    Bytes bytes;
    bool decodable;
  } cases[] = {
      {"24-bit, its rows right after the headers", bmpWithPixelDataAt(54), true},
      {"24-bit, its rows at byte 10,000,000", bmpWithPixelDataAt(10000000), false},
      {"24-bit, its last row a byte short", cut, false},
      {"run lengths", runLengthGapsBmp(false), true},
      {"run lengths starting at the end of the file", runsAtTheEnd, false},
      // 2 bits per pixel is a form only GDI+ reads.
      {"2-bit, its whole palette", paletteBmp(2, 4), true},
      {"2-bit without its palette", paletteBmp(2, 0), false},
      {"1-bit without its palette", paletteBmp(1, 0), false},
      {"4-bit, half its palette", paletteBmp(4, 8), false},
      {"8-bit, 200 of its 256 colours", paletteBmp(8, 200), false},
      {"8-bit, its whole palette", paletteBmp(8, 256), true},
  };
  for (auto& c : cases) {
    EXPECT_EQ(isDecodablePicture(c.bytes), c.decodable) << c.what;
    EXPECT_EQ(decodePictureFile(c.bytes).empty(), !c.decodable) << c.what;
    if (isBmpFormReadHere(c.bytes)) {
      EXPECT_EQ(decodePicture(c.bytes).empty(), !c.decodable) << c.what;
    }
  }
}

// A BMP of a form our reader takes that it refuses as damaged: no other
// decoder sees it either.
TEST(PictureDecode, ADamagedBmpOfAFormOurReaderTakesGoesToNoOtherDecoder) {
  Bytes bmp = bmpWithPixelDataAt(54);
  // An 8-bit BMP whose rows lie within the file but whose 256-colour palette
  // runs past its end: refused before any decoder sees it.
  Bytes paletteCut(bmp.begin(), bmp.begin() + 54);
  for (int i = 0; i < 4; ++i) {
    paletteCut[18 + i] = i == 0 ? 4 : 0;  // 4 x 1 pixels
    paletteCut[22 + i] = i == 0 ? 1 : 0;
    paletteCut[46 + i] = 0;               // colours used: all 256
  }
  paletteCut[28] = 8;                     // bits per pixel
  paletteCut.insert(paletteCut.end(), 4, 1); // one row of index 1
  // A 1 x 1 BMP of 16-bit bit fields whose row lies within the file but
  // whose masks run past its end: only our reader sees that.
  Bytes masksCut(bmp.begin(), bmp.begin() + 54);
  for (int i = 0; i < 4; ++i) {
    masksCut[18 + i] = i == 0 ? 1 : 0;
    masksCut[22 + i] = i == 0 ? 1 : 0;
    masksCut[30 + i] = i == 0 ? 3 : 0;    // bit fields
  }
  masksCut[28] = 16;
  masksCut.insert(masksCut.end(), 4, 0x1F);
  struct {
    const char* what;
    Bytes bytes;
    bool passesTheHeaderCheck;
  } cases[] = {{"palette cut", paletteCut, false}, {"masks cut", masksCut, true}};
  for (auto& c : cases) {
    ASSERT_TRUE(isBmpFormReadHere(c.bytes)) << c.what;
    EXPECT_EQ(isDecodablePicture(c.bytes), c.passesTheHeaderCheck) << c.what;
    EXPECT_TRUE(decodePicture(c.bytes).empty()) << c.what;
    EXPECT_TRUE(decodePictureFile(c.bytes).empty()) << c.what;
  }
}

}  // namespace
