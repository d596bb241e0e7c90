// Watches the allocations that operator new makes on the thread that watches:
// the largest, how many were of at least a given size (copies of a large
// buffer, say), and makes those from a given one on fail as when the memory
// is not there. A test program that uses it has operator new replaced.
#pragma once

#include <cstddef>

class AllocationWatch {
 public:
  // Counts allocations of at least `large` bytes; the failFrom-th of them and
  // every later one throws std::bad_alloc (0: none fails).
  explicit AllocationWatch(std::size_t large = 0, int failFrom = 0);
  ~AllocationWatch();  // stops watching
  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;

  std::size_t largest() const;
  int largeCount() const;  // the failed ones included
};
