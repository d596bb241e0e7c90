/*
 * Implements the device table. Each accessor holds the mutex for one short step and maps 1-based
 * indices onto the vector's 0-based slots. A change copies the entry's record, edits the copy and
 * swaps it in, so records already handed out never change.
 */
#include "app/device_table.h"

#include <utility>

int DeviceTable::size() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(records_.size());
}

DevicePtr DeviceTable::at(int index) const {
  std::lock_guard lock(mutex_);
  // Index 0, negatives and anything past size give nullptr; index 3 reads records_[2].
  if (index < 1 || index > static_cast<int>(records_.size())) return nullptr;
  return records_[static_cast<size_t>(index - 1)];
}

int DeviceTable::find(std::string_view serial) const {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < records_.size(); ++i)
    if (records_[i]->serial == serial) return static_cast<int>(i + 1);
  return 0;
}

int DeviceTable::append(const DeviceRecord& record) {
  // The copy is made before locking, so the locked span covers only the push.
  auto copy = std::make_shared<const DeviceRecord>(record);
  std::lock_guard lock(mutex_);
  records_.push_back(std::move(copy));
  return static_cast<int>(records_.size());
}

void DeviceTable::replace(int index, const DeviceRecord& record) {
  change(index, [&](DeviceRecord& r) { r = record; });
}

void DeviceTable::setOnline(int index, int online) {
  change(index, [&](DeviceRecord& r) { r.online = online; });
}

void DeviceTable::setScreenSize(int index, std::string_view screenSize) {
  change(index, [&](DeviceRecord& r) { r.screenSize = screenSize; });
}

// Changes of one entry never overlap, so none is lost; the old record goes
// when its last reader lets it go, after the lock is released.
template <class Change>
void DeviceTable::change(int index, Change&& fn) {
  DevicePtr old;
  std::lock_guard lock(mutex_);
  // An index outside 1..size changes nothing, so setOnline(0, 0) is a no-op.
  if (index < 1 || index > static_cast<int>(records_.size())) return;
  DevicePtr& entry = records_[static_cast<size_t>(index - 1)];
  auto changed = std::make_shared<DeviceRecord>(*entry);
  fn(*changed);
  // The displaced record lands in old, which is destroyed after lock, so a last release runs
  // outside the mutex.
  old = std::exchange(entry, std::move(changed));
}
