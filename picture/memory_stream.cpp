#include "picture/memory_stream.h"

MemoryStream::~MemoryStream() { destroyMemoryStream(); }
IStream* MemoryStream::createStream(const Bytes&) { return nullptr; }
IStream* MemoryStream::createStream() { return nullptr; }
void MemoryStream::releaseMemory() {}
IStream* MemoryStream::getStream() { return stream; }
int MemoryStream::getSize() { return 0; }
Bytes MemoryStream::getBytes() { return {}; }
