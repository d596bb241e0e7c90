// The table of every device seen since start, shared by the poller that
// grows it and every thread that reads it.
//
// Entries are 1-based and never removed. Each entry holds its record by
// shared ownership and a record never changes once it is in the table: a
// change puts a changed copy in its place. So a reader that took a record
// keeps a whole, unchanging record for as long as it holds it, whatever the
// poller appends or replaces meanwhile. Each access takes a short lock.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/device_types.h"

using DevicePtr = std::shared_ptr<const DeviceRecord>;

class DeviceTable {
 public:
  int size() const;
  // Entry index, or nullptr outside 1..size.
  DevicePtr at(int index) const;
  // The first entry whose serial equals `serial` byte for byte; 0 for none.
  int find(std::string_view serial) const;

  // Appends a copy of the record; its index.
  int append(const DeviceRecord& record);
  // Puts a copy of the record at entry index (nothing outside 1..size).
  void replace(int index, const DeviceRecord& record);
  void setOnline(int index, int online);
  void setScreenSize(int index, std::string_view screenSize);

 private:
  template <class Change>
  void change(int index, Change&& fn);

  mutable std::mutex mutex_;
  std::vector<DevicePtr> records_;
};
