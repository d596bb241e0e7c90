#include "app/rw_lock.h"

#include <windows.h>

#include "app/device_state.h"

void* processHeap = nullptr;

// The 32-bit program's lock is three 32-bit words; a 64-bit build widens its handles.
static_assert(sizeof(void*) != 4 || sizeof(RwLockBlock) == 12, "a lock is three 32-bit words");

namespace {

// The reader count while the last reader is between counting itself out and
// setting the event. A first reader that registered in that gap would have
// its reset overtaken by that set, and a writer would then get in beside it;
// so registration waits until the leaving reader is done.
constexpr LONG kLastReaderLeaving = -1;

bool acquired(DWORD wait) { return wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED; }

LONG currentCount(RwLock lock) { return InterlockedCompareExchange(&lock->readerCount, 0, 0); }

// The gap is a few instructions and one SetEvent long. The process may be
// pinned to one processor, so give the leaving thread the processor; fall
// back to a real sleep in case it runs at a lower priority.
void yieldToLeavingReader(int& spins) {
  if (++spins < 64) {
    SwitchToThread();
  } else {
    Sleep(1);
  }
}

}  // namespace

void initLockModule() { processHeap = GetProcessHeap(); }

RwLock createRwLock() {
  if (!processHeap) return nullptr;
  auto lock = static_cast<RwLock>(HeapAlloc(processHeap, HEAP_ZERO_MEMORY, sizeof(RwLockBlock)));
  if (!lock) return nullptr;
  HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  if (!mutex) {
    HeapFree(processHeap, 0, lock);
    return nullptr;
  }
  HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  if (!event) {
    CloseHandle(mutex);
    HeapFree(processHeap, 0, lock);
    return nullptr;
  }
  lock->mutex = mutex;
  lock->noReadersEvent = event;
  return lock;
}

bool writeLock(RwLock lock, std::uint32_t timeoutMs) {
  if (!lock || !lock->mutex) return false;
  if (!acquired(WaitForSingleObject(lock->mutex, timeoutMs))) return false;
  // Holding the mutex keeps new readers out while the present ones leave.
  if (lock->noReadersEvent && WaitForSingleObject(lock->noReadersEvent, timeoutMs) == WAIT_OBJECT_0) {
    return true;
  }
  ReleaseMutex(lock->mutex);
  return false;
}

bool readLock(RwLock lock, std::uint32_t timeoutMs) {
  if (!lock || !lock->mutex) return false;
  if (!acquired(WaitForSingleObject(lock->mutex, timeoutMs))) return false;
  if (!lock->noReadersEvent) {
    ReleaseMutex(lock->mutex);
    return false;
  }
  LONG before;
  int spins = 0;
  for (;;) {
    before = currentCount(lock);
    if (before == kLastReaderLeaving) {
      yieldToLeavingReader(spins);
      continue;
    }
    if (InterlockedCompareExchange(&lock->readerCount, before + 1, before) == before) break;
  }
  if (before == 0 && !ResetEvent(lock->noReadersEvent)) {
    // Not registered after all: the event is still set, so the count must
    // go back to 0 or the lock would stay read-held for ever.
    InterlockedDecrement(&lock->readerCount);
    ReleaseMutex(lock->mutex);
    return false;
  }
  return ReleaseMutex(lock->mutex) != 0;
}

bool unlock(RwLock lock) {
  if (!lock || !lock->mutex) return false;
  if (ReleaseMutex(lock->mutex)) return true;
  if (GetLastError() != ERROR_NOT_OWNER) return false;
  if (!lock->noReadersEvent) return false;
  for (;;) {
    LONG count = currentCount(lock);
    // No registration to release: an unlock too many must not drive the
    // count below 0, where it would read as a reader on its way out.
    if (count <= 0) return false;
    if (count > 1) {
      if (InterlockedCompareExchange(&lock->readerCount, count - 1, count) == count) return true;
      continue;
    }
    if (InterlockedCompareExchange(&lock->readerCount, kLastReaderLeaving, 1) == 1) {
      bool set = SetEvent(lock->noReadersEvent) != 0;
      InterlockedExchange(&lock->readerCount, 0);
      return set;
    }
  }
}

void createDeviceLock() { deviceLock = createRwLock(); }

int readCurrentIndex() {
  bool locked = readLock(deviceLock);
  int index = currentDeviceIndex;
  if (locked) unlock(deviceLock);
  return index;
}
