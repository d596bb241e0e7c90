// A reader-writer lock made of three Windows objects: a mutex that a writer
// holds for its whole turn and a reader only while it registers, a
// manual-reset event that is signalled while no reader holds the lock, and
// the number of readers. Its block comes from the process heap.
#pragma once

#include <cstdint>

struct RwLockBlock {
  void* mutex;                   // unnamed mutex, created not owned
  void* noReadersEvent;          // unnamed manual-reset event, created signalled
  volatile long readerCount;     // readers holding the lock; -1 while the last one leaves
};

// The address of a lock's block; nullptr stands for "no lock", and every
// operation on it fails at once.
using RwLock = RwLockBlock*;

inline constexpr std::uint32_t kWaitForever = 0xFFFFFFFFu;

// The process's default heap, recorded by initLockModule; locks are taken from it.
extern void* processHeap;

// Run once at start-up, before the first createRwLock.
void initLockModule();

// A new lock, or nullptr when anything fails (also when initLockModule has not run).
RwLock createRwLock();

// True when the caller now holds the lock alone. The time-out applies to the
// wait for the mutex and to the wait for the last reader, each on its own.
// While it waits for readers it already holds the mutex, so readers that come
// after it wait behind it. The writer must unlock on this same thread.
bool writeLock(RwLock lock, std::uint32_t timeoutMs = kWaitForever);

// True when the caller now holds the lock as one of possibly several readers.
bool readLock(RwLock lock, std::uint32_t timeoutMs = kWaitForever);

// Releases what the calling thread holds: the write lock when it owns the
// mutex, else one read registration (from any thread that does not own the
// mutex). False when there is nothing to release.
bool unlock(RwLock lock);

// deviceLock := createRwLock(); run once by the main window's creation.
void createDeviceLock();

// currentDeviceIndex, read under the read lock of deviceLock.
int readCurrentIndex();
