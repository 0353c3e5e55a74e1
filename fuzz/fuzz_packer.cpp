// The packer container: every way of reading an entry, over any bytes. The input's first byte
// picks the container's start offset (low four bits), so damaged prefixes are tried as well, and
// the name looked up (the next two bits).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_file.h"
#include "kelm/base/file.h"
#include "kelm/base/packer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t offset = data[0] & 0x0F;
  // The names our seeds use, and one no entry has, so the scan runs to the end.
  static const char* const kNames[] = {"a", "layer", "thumb", "missing"};
  const char* name = kNames[(data[0] >> 4) & 3];
  if (!fuzz::WriteInput(data + 1, size - 1)) return 0;
  const std::wstring& path = fuzz::InputPath();

  kelm::CPackerDecode reader;
  if (!reader.Open(path)) return 0;
  reader.SetOffset(offset);
  kelm::TPackerHeader header;
  unsigned char* content = nullptr;
  reader.GetHeader(name, header);
  if (reader.Get(name, header, &content)) std::free(content);
  // The renaming copy writes to a stream that keeps nothing: files cost more than the reader.
  static kelm::CFileSeek copy;
  if (copy.File() != nullptr || copy.OpenWrite(L"/dev/null")) reader.Get(name, "renamed", copy);
  if (kelm::CPackerDecode::GetDirect(path, offset, name, header, &content)) std::free(content);
  return 0;
}
