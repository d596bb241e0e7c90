#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/device_table.h"
#include "platform/text.h"
#include "tests/support/wait.h"

namespace {

// A record whose fields all carry its serial number k and version v, so that
// a reader can tell a whole record from a freed or half-written one.
DeviceRecord record(int k, int v, int online) {
  DeviceRecord r;
  r.online = online;
  r.serial = "SER" + text::fromInt(k);
  r.model = "MODEL-" + text::fromInt(k) + "-" + text::fromInt(v) + std::string(40, 'x');
  r.spareInt1 = k;
  r.spareInt2 = v;
  r.screenSize = text::fromInt(v) + "x" + text::fromInt(k);
  return r;
}

bool whole(const DeviceRecord& r, int index) {
  int k = r.spareInt1, v = r.spareInt2;
  return k == index && r.serial == "SER" + text::fromInt(k) &&
         r.model == "MODEL-" + text::fromInt(k) + "-" + text::fromInt(v) + std::string(40, 'x') &&
         (r.screenSize == text::fromInt(v) + "x" + text::fromInt(k) || r.screenSize == "changed");
}

TEST(DeviceTable, ReadersSeeWholeRecordsWhileThePollerAppendsAndReplaces) {
  DeviceTable table;
  constexpr int kReaders = 4;
  constexpr int kBatches = 50;
  constexpr int kPerBatch = 30;
  std::atomic<bool> done{false};
  std::atomic<long> broken{0};
  std::atomic<long> reads[kReaders] = {};
  auto reader = [&](int me) {
    unsigned seed = GetCurrentThreadId();
    while (!done) {
      int n = table.size();
      seed = seed * 1103515245u + 12345u;
      int index = 1 + static_cast<int>(seed % static_cast<unsigned>(n));
      DevicePtr r = table.at(index);
      // Held while the poller replaces it: it must stay as it was.
      if (!r || !whole(*r, index)) ++broken;
      std::string copy = r ? r->model : "";
      if (r && copy != r->model) ++broken;
      ++reads[me];
    }
  };
  // Every reader has read since `since` was taken; false when one has not
  // within the shared bound (a reader that never gets to run).
  auto everyReaderRead = [&](const long* since) {
    DWORD start = GetTickCount();
    for (int i = 0; i < kReaders; ++i)
      while (reads[i] == since[i]) {
        if (GetTickCount() - start > static_cast<DWORD>(kEventWaitMs)) return false;
        std::this_thread::yield();
      }
    return true;
  };
  table.append(record(1, 0, 1));
  std::vector<std::thread> readers;
  for (int i = 0; i < kReaders; ++i) readers.emplace_back(reader, i);

  // The writer goes on only once every reader has read since its last
  // batch, so the reads interleave with the writes however the threads are
  // scheduled.
  unsigned pick = 7;
  int k = 1;
  bool interleaved = true;
  for (int batch = 0; batch < kBatches && interleaved; ++batch) {
    long since[kReaders];
    for (int i = 0; i < kReaders; ++i) since[i] = reads[i];
    interleaved = everyReaderRead(since);
    for (int n = 0; n < kPerBatch; ++n) {
      ++k;
      EXPECT_EQ(table.append(record(k, 0, 1)), k);
      // Replace, take offline and change an earlier entry, as the poller and
      // the information panel do.
      pick = pick * 1103515245u + 12345u;
      int j = 1 + static_cast<int>((pick >> 8) % static_cast<unsigned>(k));
      table.replace(j, record(j, k, 1));
      table.setOnline(j, 0);
      if (k % 3 == 0) table.setScreenSize(j, "changed");
    }
  }
  done = true;
  for (auto& t : readers) t.join();
  ASSERT_TRUE(interleaved) << "a reader did not get to read between two batches";
  EXPECT_EQ(broken, 0);
  EXPECT_EQ(table.size(), 1 + kBatches * kPerBatch);
}

TEST(DeviceTable, EntriesAreOneBasedAndFoundByTheirExactSerial) {
  DeviceTable table;
  EXPECT_EQ(table.at(0), nullptr);
  EXPECT_EQ(table.at(1), nullptr);
  table.append(record(1, 0, 1));
  table.append(record(2, 0, 0));
  struct {
    const char* serial;
    int index;
  } cases[] = {{"SER1", 1}, {"SER2", 2}, {"ser1", 0}, {"SER", 0}, {"SER10", 0}, {"", 0}};
  for (auto c : cases) EXPECT_EQ(table.find(c.serial), c.index) << c.serial;
  DevicePtr before = table.at(1);
  table.setOnline(1, 0);
  EXPECT_EQ(before->online, 1);  // a record once taken never changes
  EXPECT_EQ(table.at(1)->online, 0);
  table.replace(3, record(3, 0, 1));  // past the end: nothing
  EXPECT_EQ(table.size(), 2);
}

}  // namespace
