// The PNG or JPEG file loader (ZORV_FUZZ_JPEG) on any bytes, into a new bitmap and into a
// bitmap of another size.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ImageLoading.h"
#include "MemoryBitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/zorv-fuzz-image-" + std::to_string(getpid());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
#ifdef ZORV_FUZZ_JPEG
  RasterBitmap* (*load)(const char*, bool, RasterBitmap*) = LoadJpegFile;
#else
  RasterBitmap* (*load)(const char*, bool, RasterBitmap*) = LoadPngFile;
#endif
  delete load(path.c_str(), false, nullptr);
  MemoryBitmap target(3, 5);
  load(path.c_str(), false, &target);
  return 0;
}
