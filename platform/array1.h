// A growable 1-based array that owns its elements. An index outside 1..size
// is a run-time fault, as the program's arrays have always treated it.
#pragma once

#include <vector>

#include "platform/runtime_fault.h"

template <class T>
class Array1 {
 public:
  int size() const { return static_cast<int>(items_.size()); }
  bool empty() const { return items_.empty(); }

  T& operator[](int index) {
    check(index);
    return items_[static_cast<size_t>(index - 1)];
  }
  const T& operator[](int index) const {
    check(index);
    return items_[static_cast<size_t>(index - 1)];
  }

  void append(const T& item) { items_.push_back(item); }
  void append(T&& item) { items_.push_back(std::move(item)); }
  void clear() { items_.clear(); }
  void resize(int n) { items_.resize(n < 0 ? 0 : static_cast<size_t>(n)); }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  void check(int index) const {
    if (index < 1 || index > size()) runtimeFault("数组成员下标超出范围");
  }
  std::vector<T> items_;
};
