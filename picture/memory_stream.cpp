#include "picture/memory_stream.h"

#include <cstring>

MemoryStream::~MemoryStream() { destroyMemoryStream(); }

namespace {

// The stream owns its block and frees it with its last reference: whoever
// still reads the stream (a picture decoded from it, a clone of that picture)
// keeps the bytes alive after this object has let go.
IStream* streamOwningBlock(HGLOBAL block) {
  IStream* s = nullptr;
  if (CreateStreamOnHGlobal(block, TRUE, &s) != S_OK || !s) {
    GlobalFree(block);
    return nullptr;
  }
  return s;
}

}  // namespace

IStream* MemoryStream::createStream(const Bytes& bytes) {
  releaseMemory();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!block) return nullptr;
  if (!bytes.empty()) {
    void* p = GlobalLock(block);
    if (!p) {
      GlobalFree(block);
      return nullptr;
    }
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(block);
  }
  return adopt(block);
}

IStream* MemoryStream::createStream() {
  releaseMemory();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 0);
  if (!block) return nullptr;
  return adopt(block);
}

IStream* MemoryStream::adopt(HGLOBAL block) {
  stream = streamOwningBlock(block);
  if (stream) memoryHandle = block;
  return stream;
}

void MemoryStream::releaseMemory() {
  if (stream) {
    stream->Release();
    stream = nullptr;
  }
  memoryHandle = nullptr;
}

IStream* MemoryStream::getStream() { return stream; }

HGLOBAL MemoryStream::currentBlock() {
  HGLOBAL block = nullptr;
  if (stream && GetHGlobalFromStream(stream, &block) == S_OK && block) memoryHandle = block;
  return memoryHandle;
}

int MemoryStream::getSize() {
  HGLOBAL block = currentBlock();
  if (!block) return 0;
  SIZE_T blockSize = GlobalSize(block);
  // The block may be larger than what was written into it; the stream knows
  // how much that was.
  if (stream) {
    STATSTG stat{};
    if (stream->Stat(&stat, STATFLAG_NONAME) == S_OK && stat.cbSize.QuadPart < blockSize)
      return static_cast<int>(stat.cbSize.QuadPart);
  }
  return static_cast<int>(blockSize);
}

Bytes MemoryStream::getBytes() {
  int n = getSize();
  if (n <= 0) return {};
  HGLOBAL block = currentBlock();
  const void* p = GlobalLock(block);
  if (!p) return {};
  const auto* first = static_cast<const std::uint8_t*>(p);
  Bytes copy(first, first + n);
  GlobalUnlock(block);
  return copy;
}
