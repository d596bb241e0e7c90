// A global memory block with an ole32 stream over it: pictures are decoded
// from bytes and encoded to bytes through it. The object holds one reference
// to the stream and lets it go when released; the block belongs to the stream
// and is freed with the stream's last reference, so a picture still reading
// the stream never reads freed memory.
#pragma once

#include <windows.h>
#include <objidl.h>

#include "platform/bytes.h"

class MemoryStream {
 public:
  MemoryStream() = default;
  virtual ~MemoryStream();  // destroyMemoryStream
  MemoryStream(const MemoryStream&) = delete;  // one owner per block and stream
  MemoryStream& operator=(const MemoryStream&) = delete;

  // A fixed block holding a copy of `bytes`, and a stream over it positioned at
  // its start. Whatever was held before is released first. Null on failure.
  virtual IStream* createStream(const Bytes& bytes);
  // An empty block that the stream grows while it is written.
  virtual IStream* createStream();
  virtual void releaseMemory();
  virtual IStream* getStream();
  // The bytes the stream holds.
  virtual int getSize();
  virtual Bytes getBytes();

  void destroyMemoryStream() { releaseMemory(); }

 private:
  // The block as the stream now has it (growing may move a block).
  HGLOBAL currentBlock();
  // A stream over `block`, which it takes; null (and the block freed) on failure.
  IStream* adopt(HGLOBAL block);

  HGLOBAL memoryHandle = nullptr;
  IStream* stream = nullptr;
};
