/*
 * Decodes JPEG images with libjpeg, either from an open file or from resource bytes, into a
 * RasterBitmap of packed 0xAARRGGBB words. The error manager turns every libjpeg fatal error into
 * a longjmp back into DecodeJpeg and silences messages. The memory source feeds the whole buffer
 * at once. DecodeJpeg reads the header, checks the size, starts decompression, obtains a target
 * through PrepareTarget, and then converts one scanline at a time. The two public loaders differ
 * only in how they find the bytes.
 */
#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "FileOpen.h"
#include "ImageDecoding.h"

using namespace raster;

namespace {

// manager must remain the first member. ErrorExit casts cinfo->err, which points at manager, back
// to the enclosing JpegErrors to reach jump.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// libjpeg must not return from error_exit. Jumping back to the setjmp in DecodeJpeg abandons the
// decode from any depth inside the library.
void ErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}
void EmitMessage(j_common_ptr, int) {}
void OutputMessage(j_common_ptr) {}
void FormatMessage(j_common_ptr, char* buffer) {
  buffer[0] = 0;
}
void ResetErrors(j_common_ptr cinfo) {
  cinfo->err->num_warnings = 0;
  cinfo->err->msg_code = 0;
}

// Memory source: the whole image at once; past its end an end-of-image marker, so that a
// truncated stream ends cleanly.
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}
// This runs only once the buffer is used up. Each call re-feeds the two marker bytes, so the
// decoder sees the image end instead of an I/O failure.
boolean FillInput(j_decompress_ptr cinfo) {
  cinfo->src->next_input_byte = kEndOfImage;
  cinfo->src->bytes_in_buffer = 2;
  return TRUE;
}
// The skip is clamped to the bytes left. A skip past the end leaves the buffer empty, and the next
// read then gets the end marker.
void SkipInput(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  size_t n = size_t(count) < cinfo->src->bytes_in_buffer ? size_t(count) : cinfo->src->bytes_in_buffer;
  cinfo->src->next_input_byte += n;
  cinfo->src->bytes_in_buffer -= n;
}

void UseMemorySource(j_decompress_ptr cinfo, const unsigned char* data, size_t size) {
  // Allocated from libjpeg's permanent pool, so jpeg_destroy_decompress frees it and there is no
  // separate cleanup.
  auto* src = static_cast<jpeg_source_mgr*>((*cinfo->mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(jpeg_source_mgr)));
  src->init_source = InitSource;
  src->fill_input_buffer = FillInput;
  src->skip_input_data = SkipInput;
  src->resync_to_restart = jpeg_resync_to_restart;
  src->term_source = TermSource;
  src->next_input_byte = data;
  src->bytes_in_buffer = size;
  cinfo->src = src;
}

// Decodes from memory (file null) or from an open file.
RasterBitmap* DecodeJpeg(const unsigned char* data, size_t size, std::FILE* file, RasterBitmap* target) {
  jpeg_decompress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  JpegErrors errors;
  // The error manager is installed before jpeg_CreateDecompress, because errors raised during
  // creation already go through cinfo.err.
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = ErrorExit;
  errors.manager.emit_message = EmitMessage;
  errors.manager.output_message = OutputMessage;
  errors.manager.format_message = FormatMessage;
  errors.manager.reset_error_mgr = ResetErrors;
  // The pointer is volatile so its value is still reliable after a longjmp. It is set only for
  // bitmaps this call allocated, so the error path never deletes the caller's target.
  RasterBitmap* volatile created = nullptr;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    delete created;
    return nullptr;
  }
  jpeg_CreateDecompress(&cinfo, JPEG_LIB_VERSION, sizeof cinfo);
  if (file)
    jpeg_stdio_src(&cinfo, file);
  else
    UseMemorySource(&cinfo, data, size);
  jpeg_read_header(&cinfo, TRUE);
  // Refused from the header, before the decoder allocates for the whole image.
  if (!ImageSizeAllowed(cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  jpeg_start_decompress(&cinfo);
  // output_components gives the samples per pixel. The scratch row below holds one scanline of w *
  // n samples from the image pool, which is freed on finish, abort or destroy.
  int w = int(cinfo.output_width), h = int(cinfo.output_height), n = cinfo.output_components;
  JSAMPARRAY sample = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                 JDIMENSION(w) * JDIMENSION(n), 1);
  bool isNew = false;
  RasterBitmap* bitmap = PrepareTarget(target, w, h, isNew);
  if (!bitmap) {
    jpeg_abort_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  if (isNew) created = bitmap;
  uint32_t* bits = bitmap->Bits();
  std::ptrdiff_t span = bitmap->RowSpan();
  bool flipped = bitmap->IsFlipped();
  while (cinfo.output_scanline < cinfo.output_height) {
    int y = int(cinfo.output_scanline);
    if (jpeg_read_scanlines(&cinfo, sample, 1) != 1) break;
    // Bottom-up bitmaps store image row y at storage row h - 1 - y. RowSpan is counted in words
    // because it offsets a uint32_t pointer.
    uint32_t* row = bits + std::ptrdiff_t(flipped ? h - 1 - y : y) * span;
    const JSAMPLE* s = sample[0];
    if (n == 3) {
      for (int x = 0; x < w; ++x, s += 3)
        row[x] = 0xFF000000u | uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | uint32_t(s[2]);
    } else if (n == 1) {
      // Multiplying by 0x010101 copies a grey sample into all three channels. For example, 0x80
      // becomes 0xFF808080.
      for (int x = 0; x < w; ++x) row[x] = 0xFF000000u | uint32_t(s[x]) * 0x010101u;
    } else {
      // Any other component count writes transparent black (all zero words) for the row.
      std::memset(row, 0, size_t(w) * 4);
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return bitmap;
}

}  // namespace

RasterBitmap* LoadJpegResource(ModuleHandle instance, int id, RasterBitmap* target) {
  ResourceBytes res;
  // Requires the resource to be found, to be non-null and to hold at least 8 bytes before any
  // decoding starts.
  if (!FindModuleResource(instance, id, "JPG", res) || res.size < 8 || !res.data) return nullptr;
  return DecodeJpeg(res.data, res.size, nullptr, target);
}

RasterBitmap* LoadJpegFile(const char* path, bool checkExtension, RasterBitmap* target) {
  if (!path) return nullptr;
  // The extension test is optional and ignores case. Only .jpg, .jpeg and .jfif pass it.
  if (checkExtension && !ExtensionIs(path, ".jpg") && !ExtensionIs(path, ".jpeg") &&
      !ExtensionIs(path, ".jfif"))
    return nullptr;
  std::FILE* file = OpenFileUtf8(path, "rb");
  if (!file) return nullptr;
  RasterBitmap* bitmap = DecodeJpeg(nullptr, 0, file, target);
  // The file is closed whether or not decoding succeeded, and the bitmap, or null, is returned
  // after closing.
  std::fclose(file);
  return bitmap;
}
