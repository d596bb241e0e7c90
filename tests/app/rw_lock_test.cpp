#include "app/rw_lock.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "app/device_state.h"
#include "tests/support/wait.h"

namespace {

// On the test's thread: waits until the condition holds, failing the test
// when it never does.
void waitFor(const std::function<bool()>& done) { ASSERT_TRUE(waitUntil(done)); }
void waitFor(const std::atomic<bool>& flag) { waitFor([&] { return flag.load(); }); }

class RwLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initLockModule();
    lock = createRwLock();
    ASSERT_NE(lock, nullptr);
  }

  bool eventIsSet() const { return WaitForSingleObject(lock->noReadersEvent, 0) == WAIT_OBJECT_0; }

  // Whether the mutex is free, asked from a thread that owns nothing.
  bool mutexIsFree() const {
    bool freeNow = false;
    std::thread([&] {
      DWORD w = WaitForSingleObject(lock->mutex, 0);
      freeNow = w == WAIT_OBJECT_0 || w == WAIT_ABANDONED;
      if (freeNow) ReleaseMutex(lock->mutex);
    }).join();
    return freeNow;
  }

  RwLock lock = nullptr;
};

TEST_F(RwLockTest, NewLockIsFree) {
  EXPECT_NE(lock->mutex, nullptr);
  EXPECT_NE(lock->noReadersEvent, nullptr);
  EXPECT_EQ(lock->readerCount, 0);
  EXPECT_TRUE(eventIsSet());
  EXPECT_TRUE(mutexIsFree());
}

TEST(RwLock, EveryOperationOnNoLockFails) {
  EXPECT_FALSE(writeLock(nullptr));
  EXPECT_FALSE(readLock(nullptr));
  EXPECT_FALSE(writeLock(nullptr, 0));
  EXPECT_FALSE(readLock(nullptr, 0));
  EXPECT_FALSE(unlock(nullptr));
  RwLockBlock noMutex{nullptr, nullptr, 0};
  EXPECT_FALSE(writeLock(&noMutex));
  EXPECT_FALSE(readLock(&noMutex));
  EXPECT_FALSE(unlock(&noMutex));
}

TEST(RwLock, CreateFailsBeforeTheModuleIsInitialised) {
  processHeap = nullptr;
  EXPECT_EQ(createRwLock(), nullptr);
  initLockModule();
  EXPECT_EQ(processHeap, GetProcessHeap());
  EXPECT_NE(createRwLock(), nullptr);
}

TEST_F(RwLockTest, WriterUnlockOnItsThreadFreesTheLock) {
  ASSERT_TRUE(writeLock(lock));
  EXPECT_FALSE(mutexIsFree());
  EXPECT_TRUE(eventIsSet());
  EXPECT_TRUE(unlock(lock));
  EXPECT_EQ(lock->readerCount, 0);
  EXPECT_TRUE(eventIsSet());
  EXPECT_TRUE(mutexIsFree());
  EXPECT_FALSE(unlock(lock)) << "nothing left to release";
}

TEST_F(RwLockTest, OnlyTheLastLeavingReaderSetsTheEvent) {
  ASSERT_TRUE(readLock(lock));
  EXPECT_EQ(lock->readerCount, 1);
  EXPECT_FALSE(eventIsSet());
  EXPECT_TRUE(mutexIsFree()) << "a reader holds the lock without the mutex";
  ASSERT_TRUE(readLock(lock));
  EXPECT_EQ(lock->readerCount, 2);

  EXPECT_TRUE(unlock(lock));
  EXPECT_EQ(lock->readerCount, 1);
  EXPECT_FALSE(eventIsSet());

  // A reader may leave from a thread other than the one that registered.
  bool released = false;
  std::thread([&] { released = unlock(lock); }).join();
  EXPECT_TRUE(released);
  EXPECT_EQ(lock->readerCount, 0);
  EXPECT_TRUE(eventIsSet());

  EXPECT_FALSE(unlock(lock)) << "an unlock too many";
  EXPECT_EQ(lock->readerCount, 0);
  EXPECT_TRUE(readLock(lock)) << "the lock still works after it";
  EXPECT_TRUE(unlock(lock));
}

TEST_F(RwLockTest, WriterTimesOutWhileAReaderHoldsTheLock) {
  ASSERT_TRUE(readLock(lock));
  for (std::uint32_t timeout : {0u, 50u}) {
    bool got = true;
    std::thread([&] { got = writeLock(lock, timeout); }).join();
    EXPECT_FALSE(got) << "time-out " << timeout;
    EXPECT_TRUE(mutexIsFree()) << "time-out " << timeout;
    EXPECT_EQ(lock->readerCount, 1);
  }
  EXPECT_TRUE(unlock(lock));
  bool got = false;
  std::thread([&] {
    got = writeLock(lock, 0);
    if (got) unlock(lock);
  }).join();
  EXPECT_TRUE(got) << "free again once the reader left";
}

TEST_F(RwLockTest, ReaderTimesOutWhileAWriterHoldsTheLock) {
  ASSERT_TRUE(writeLock(lock));
  for (std::uint32_t timeout : {0u, 50u}) {
    bool got = true;
    std::thread([&] { got = readLock(lock, timeout); }).join();
    EXPECT_FALSE(got) << "time-out " << timeout;
    EXPECT_EQ(lock->readerCount, 0);
    EXPECT_TRUE(eventIsSet());
  }
  EXPECT_TRUE(unlock(lock));
  bool got = false;
  std::thread([&] {
    got = readLock(lock, 0);
    if (got) unlock(lock);
  }).join();
  EXPECT_TRUE(got);
}

TEST_F(RwLockTest, WaitingWriterGoesBeforeLaterReaders) {
  ASSERT_TRUE(readLock(lock));
  ASSERT_TRUE(readLock(lock));

  // Each thread records, as it gets in, its turn and who else was inside, so
  // that a wrong entry shows whenever it happens.
  std::atomic<int> order{0};
  std::atomic<int> writerTurn{0}, thirdReaderTurn{0};
  std::atomic<bool> writerInside{false}, writerBesideReaders{false}, readerBesideWriter{false};
  std::atomic<bool> writerIn{false}, thirdReaderComing{false}, thirdReaderIn{false}, writerMayLeave{false};

  std::thread writer([&] {
    if (!writeLock(lock)) return;
    writerTurn = ++order;
    // -1 is the last reader on its way out, after its SetEvent: no reader.
    if (InterlockedCompareExchange(&lock->readerCount, 0, 0) > 0) writerBesideReaders = true;
    writerInside = true;
    writerIn = true;
    waitUntil([&] { return writerMayLeave.load(); });
    writerInside = false;
    unlock(lock);
  });
  // The writer holds the mutex once it has passed its first wait; it then
  // waits for the readers, or, without that wait, is in at once.
  waitFor([&] { return !mutexIsFree() || writerIn; });
  giveTimeToGetPast();
  EXPECT_FALSE(writerIn) << "the writer got in beside two readers";

  std::thread thirdReader([&] {
    thirdReaderComing = true;
    if (!readLock(lock)) return;
    thirdReaderTurn = ++order;
    if (writerInside) readerBesideWriter = true;
    thirdReaderIn = true;
    unlock(lock);
  });
  waitFor(thirdReaderComing);
  giveTimeToGetPast();
  EXPECT_FALSE(thirdReaderIn) << "a later reader overtook the waiting writer";

  EXPECT_TRUE(unlock(lock));
  EXPECT_FALSE(eventIsSet()) << "one reader still holds the lock";
  giveTimeToGetPast();
  EXPECT_FALSE(writerIn) << "one reader still holds the lock";
  EXPECT_TRUE(unlock(lock));
  waitFor(writerIn);
  giveTimeToGetPast();
  EXPECT_FALSE(thirdReaderIn) << "a reader got in beside the writer";
  writerMayLeave = true;
  writer.join();
  thirdReader.join();
  EXPECT_EQ(writerTurn, 1);
  EXPECT_EQ(thirdReaderTurn, 2);
  EXPECT_FALSE(writerBesideReaders);
  EXPECT_FALSE(readerBesideWriter);
  EXPECT_EQ(lock->readerCount, 0);
  EXPECT_TRUE(eventIsSet());
}

// The last reader counts itself out and then sets the event, without the
// mutex. A first reader that registered in between would reset the event
// just before that set, and a writer would then get in beside it. The test
// holds a leaving reader in that gap (the state its unlock leaves for that
// instant) and lets a new reader come.
TEST_F(RwLockTest, NewReaderWaitsForTheLastReaderOnItsWayOut) {
  ASSERT_TRUE(readLock(lock));
  // The leaving reader has counted itself out; its SetEvent is still to come.
  lock->readerCount = -1;

  std::atomic<bool> registered{false};
  std::thread newReader([&] {
    if (readLock(lock)) registered = true;
  });
  // The new reader waits for the leaving one while it holds the mutex; without
  // that wait it registers at once.
  waitFor([&] { return !mutexIsFree() || registered; });
  giveTimeToGetPast();
  EXPECT_FALSE(registered) << "registered while the last reader was still leaving";
  EXPECT_EQ(lock->readerCount, -1);
  EXPECT_FALSE(mutexIsFree()) << "the new reader gave up its wait";

  // The leaving reader finishes.
  SetEvent(lock->noReadersEvent);
  InterlockedExchange(&lock->readerCount, 0);
  newReader.join();
  ASSERT_TRUE(registered);

  EXPECT_EQ(lock->readerCount, 1);
  EXPECT_FALSE(eventIsSet()) << "the event is set while a reader holds the lock";
  bool writerGotIn = true;
  std::thread([&] {
    writerGotIn = writeLock(lock, 50);
    if (writerGotIn) unlock(lock);
  }).join();
  EXPECT_FALSE(writerGotIn);
  EXPECT_TRUE(unlock(lock));
  EXPECT_TRUE(eventIsSet());
}

// Readers come and go so often that the count keeps falling to 0 and rising
// to 1 again while writers queue up: a writer must never be let in beside a
// reader, nor beside another writer.
TEST_F(RwLockTest, StressNeverMixesAWriterWithAnyoneElse) {
  constexpr int kReaders = 6, kWriters = 2;
  constexpr int kReaderRounds = 10000, kWriterRounds = 2000;
  std::atomic<int> readersIn{0}, writersIn{0};
  std::atomic<int> readerBesideWriter{0}, writerBesideReader{0}, twoWriters{0};
  std::atomic<int> failedCalls{0};

  std::vector<std::thread> threads;
  for (int r = 0; r < kReaders; ++r) {
    threads.emplace_back([&] {
      for (int i = 0; i < kReaderRounds; ++i) {
        if (!readLock(lock)) {
          ++failedCalls;
          continue;
        }
        ++readersIn;
        if (writersIn != 0) ++readerBesideWriter;
        if (i % 4 == 0) SwitchToThread();
        if (writersIn != 0) ++readerBesideWriter;
        --readersIn;
        if (!unlock(lock)) ++failedCalls;
      }
    });
  }
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&] {
      for (int i = 0; i < kWriterRounds; ++i) {
        if (!writeLock(lock)) {
          ++failedCalls;
          continue;
        }
        if (++writersIn != 1) ++twoWriters;
        if (readersIn != 0) ++writerBesideReader;
        SwitchToThread();
        if (readersIn != 0) ++writerBesideReader;
        --writersIn;
        if (!unlock(lock)) ++failedCalls;
      }
    });
  }
  for (auto& t : threads) t.join();

  EXPECT_EQ(readerBesideWriter, 0);
  EXPECT_EQ(writerBesideReader, 0);
  EXPECT_EQ(twoWriters, 0);
  EXPECT_EQ(failedCalls, 0);
  EXPECT_EQ(lock->readerCount, 0);
  EXPECT_TRUE(eventIsSet());
  EXPECT_TRUE(mutexIsFree());
}

TEST(DeviceLock, ReadCurrentIndexTakesAndReleasesTheReadLock) {
  initLockModule();
  deviceLock = nullptr;
  currentDeviceIndex = 2;
  EXPECT_EQ(readCurrentIndex(), 2) << "without a lock the index is read unguarded";

  createDeviceLock();
  ASSERT_NE(deviceLock, nullptr);
  currentDeviceIndex = 3;
  EXPECT_EQ(readCurrentIndex(), 3);
  EXPECT_EQ(deviceLock->readerCount, 0);
  EXPECT_EQ(WaitForSingleObject(deviceLock->noReadersEvent, 0), WAIT_OBJECT_0);

  // A writer elsewhere keeps the reader waiting until it has written.
  ASSERT_TRUE(writeLock(deviceLock));
  std::atomic<bool> reading{false};
  std::atomic<int> seen{-1};
  std::thread reader([&] {
    reading = true;
    seen = readCurrentIndex();
  });
  waitFor(reading);
  giveTimeToGetPast();
  EXPECT_EQ(seen, -1) << "read while the writer held the lock";
  currentDeviceIndex = 1;
  unlock(deviceLock);
  reader.join();
  EXPECT_EQ(seen, 1);
}

}  // namespace
