/*
 * Holds the helpers shared by the image decoders and the registry of the PNG and JPEG file
 * loaders. The registry is a singly linked list of ImageLoaderEntry records, built once by a
 * static object's constructor during this file's static initialisation. ImageLoaders hands out the
 * list head. PrepareTarget supplies the bitmap a decoder writes into, and ExtensionIs lets a
 * loader reject paths by their ending.
 */
#include <cctype>
#include <new>
#include <cstring>

#include "ImageDecoding.h"
#include "MemoryBitmap.h"

namespace raster {

// Either allocates a new bitmap or resizes the caller's one, accepting it only if it ends up with
// exactly w by h pixels and non-null memory. created tells the caller whether it owns the result.
// A failed new bitmap is deleted here, but a failed caller's bitmap is not.
RasterBitmap* PrepareTarget(RasterBitmap* target, int w, int h, bool& created) {
  created = false;
  if (!target) {
    MemoryBitmap* bitmap = new (std::nothrow) MemoryBitmap(w, h);
    if (!bitmap) return nullptr;
    if (bitmap->Width() != w || bitmap->Height() != h || !bitmap->Bits()) {
      delete bitmap;
      return nullptr;
    }
    created = true;
    return bitmap;
  }
  target->Resize(w, h);
  if (target->Width() != w || target->Height() != h || !target->Bits()) return nullptr;
  return target;
}

// Scans back from the last character to the nearest '.', '/' or '\\', or to the first character,
// and returns the tail from there. For example, "a/b.JPG" gives ".JPG", while "dir.x/file" gives
// "/file".
const char* PathExtension(const char* path) {
  size_t n = std::strlen(path);
  if (n == 0) return path;
  size_t i = n - 1;
  while (i > 0 && path[i] != '.' && path[i] != '/' && path[i] != '\\') --i;
  return path + i;
}

// Compares the whole tail, dot included, with ext, ignoring ASCII case. Both strings must end
// together, so ".jpgx" does not match ".jpg".
bool ExtensionIs(const char* path, const char* ext) {
  const char* have = PathExtension(path);
  for (; *have && *ext; ++have, ++ext)
    if (std::tolower(static_cast<unsigned char>(*have)) != std::tolower(static_cast<unsigned char>(*ext)))
      return false;
  return *have == 0 && *ext == 0;
}

}  // namespace raster

namespace {

// Each string is a description, a NUL, then a pattern list, then a NUL. The literal's own
// terminator adds the final NUL of the pair list.
const char kPngTypes[] = "PNG files (*.PNG)\0*.PNG\0";
const char kJpegTypes[] = "JPEG files (*.JPG;*.JPEG;*.JFIF)\0*.JPG;*.JPEG;*.JFIF\0";

ImageLoaderEntry gPngEntry = {LoadPngFile, PngFileTypes, nullptr};
ImageLoaderEntry gJpegEntry = {LoadJpegFile, JpegFileTypes, nullptr};
ImageLoaderEntry* gLoaders = nullptr;

// Pushes JPEG first and PNG second, so the list reads PNG, JPEG.
struct RegisterLoaders {
  // Each push puts an entry at the head, so the later PNG push ends up first.
  RegisterLoaders() {
    gJpegEntry.next = gLoaders;
    gLoaders = &gJpegEntry;
    gPngEntry.next = gLoaders;
    gLoaders = &gPngEntry;
  }
} gRegisterLoaders;

}  // namespace

const char* PngFileTypes() {
  return kPngTypes;
}
const char* JpegFileTypes() {
  return kJpegTypes;
}
const ImageLoaderEntry* ImageLoaders() {
  return gLoaders;
}
