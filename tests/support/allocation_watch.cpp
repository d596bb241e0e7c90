/*
 * Replaces the global operator new and delete with malloc and free. While an AllocationWatch lives
 * on a thread, it records that thread's largest request and counts requests of at least `large`
 * bytes, failing from the failFrom-th one on.
 */
#include "tests/support/allocation_watch.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool watching = false;
thread_local std::size_t largestSeen = 0;
thread_local std::size_t largeFrom = 0;
thread_local int largeSeen = 0;
thread_local int failingFrom = 0;
}  // namespace

AllocationWatch::AllocationWatch(std::size_t large, int failFrom) {
  largestSeen = 0;
  largeFrom = large;
  largeSeen = 0;
  failingFrom = failFrom;
  watching = true;
}

AllocationWatch::~AllocationWatch() { watching = false; }

std::size_t AllocationWatch::largest() const { return largestSeen; }
int AllocationWatch::largeCount() const { return largeSeen; }

void* operator new(std::size_t size) {
  if (watching) {
    if (size > largestSeen) largestSeen = size;
    // For example, with large 1000 and failFrom 2, the first request of 1000 or more bytes
    // succeeds and every later one throws.
    if (largeFrom > 0 && size >= largeFrom && ++largeSeen >= failingFrom && failingFrom > 0) throw std::bad_alloc();
  }
  // A zero-byte request still gets a distinct non-null block.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
