/*
 * Tests the PNG and JPEG loaders, reading from resources and from files, along with the PNG writer
 * and the registered loader list and file-type strings. Test images are built in memory by
 * MakePng, MakeRgbaPng and MakeJpeg. They are then either packed into a resource module through
 * Resources or written to scratch paths. Each loader returns a bitmap that the test owns through
 * BitmapPtr, or fills a target it is given. The damaged-image test feeds cut, flipped and resized
 * images to all four loaders while StandardErrorCapture sends descriptor 2 to a scratch file, and
 * the captured text must be empty.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "ImageLoading.h"
#include "MemoryBitmap.h"
#include "PngWriter.h"
#include "TestImages.h"

namespace {

// What the process writes to its standard error while alive: the plug-in shares it with
// the host, so the loaders must say nothing there.
class StandardErrorCapture {
public:
  // Flushes first so earlier buffered text reaches the real stream. Descriptor 2 is then saved and
  // pointed at the file. The FILE can be closed right away because descriptor 2 now refers to the
  // file on its own. If the file cannot be opened, standard error stays where it was.
  explicit StandardErrorCapture(const std::string& path) : mPath(path) {
    std::fflush(stderr);
    mSaved = dup(2);
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
      dup2(fileno(f), 2);
      std::fclose(f);
    }
  }
  ~StandardErrorCapture() { Restore(); }
  // Flushes so buffered loader text lands in the file before descriptor 2 is switched back.
  // Setting mSaved to -1 means a second call, as from the destructor, only tries to read a file
  // that is already gone and returns empty.
  std::string Restore() {
    if (mSaved >= 0) {
      std::fflush(stderr);
      dup2(mSaved, 2);
      close(mSaved);
      mSaved = -1;
    }
    std::string text;
    if (std::FILE* f = std::fopen(mPath.c_str(), "rb")) {
      char buffer[256];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
      std::fclose(f);
    }
    std::remove(mPath.c_str());
    return text;
  }

private:
  std::string mPath;
  int mSaved = -1;
};

using BitmapPtr = std::unique_ptr<RasterBitmap>;

// Resources given at run time: on Windows a real module (a copy of this program with the
// resources written in), elsewhere the stand-in table.
class Resources {
public:
  explicit Resources(const std::vector<ResourceSpec>& specs, const char* name = "module.exe") {
    path_ = ScratchPath(name);
    // The module exists from here until the object is destroyed, so every lookup must happen
    // within the test's scope.
    module_ = CreateResourceModule(path_.c_str(), specs.data(), int(specs.size()));
  }
  ~Resources() { ReleaseResourceModule(module_); }
  ModuleHandle Module() const { return module_; }

private:
  std::string path_;
  ModuleHandle module_ = nullptr;
};

// Reads the raw word through the row span, with no bounds check, so callers keep x and y inside
// the bitmap.
uint32_t At(const RasterBitmap& b, int x, int y) {
  return b.Bits()[x + y * b.RowSpan()];
}

// Pixel (0, 0) has 0x0102 in every channel. Every other pixel uses the four fixed samples, indexed
// by channel.
unsigned Rgba16(int x, int y, int c) {
  const unsigned v[4] = {0xAB12, 0x3456, 0x7890, 0xFEDC};
  return (x + y) ? v[c] : 0x0102;
}
// Channel c at column x is 10x + c. For (2, 1) that gives 20, 21, 22, which is 0xFF141516 once
// loaded.
unsigned Rgb8(int x, int, int c) {
  return unsigned(x * 10 + c);
}
// Grey levels 0 to 3 repeat along the row.
unsigned Grey2(int x, int, int) {
  return unsigned(x & 3);
}

// The PNG bytes with the IHDR width and height replaced (CRC kept valid).
Bytes WithPngSize(Bytes png, uint32_t w, uint32_t h) {
  auto put = [&](size_t at, uint32_t v) {
    png[at] = uint8_t(v >> 24);
    png[at + 1] = uint8_t(v >> 16);
    png[at + 2] = uint8_t(v >> 8);
    png[at + 3] = uint8_t(v);
  };
  put(16, w);
  put(20, h);
  // crc32(0, nullptr, 0) yields zlib's starting value.
  put(29, uint32_t(crc32(crc32(0, nullptr, 0), png.data() + 12, 17)));
  return png;
}

// The JPEG bytes with the frame header's size replaced.
Bytes WithJpegSize(Bytes jpeg, unsigned w, unsigned h) {
  // Finds the first baseline frame marker FF C0. Two length bytes and one precision byte follow
  // it, then height and width, big-endian. The bound keeps i + 8 inside the data, and without such
  // a marker the bytes come back unchanged.
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      jpeg[i + 5] = uint8_t(h >> 8);
      jpeg[i + 6] = uint8_t(h);
      jpeg[i + 7] = uint8_t(w >> 8);
      jpeg[i + 8] = uint8_t(w);
      break;
    }
  }
  return jpeg;
}

std::vector<uint32_t> SamplePixels() {
  std::vector<uint32_t> p(16 * 16);
  // Word i has alpha i and colour i * 977 modulo 0x1000000.
  for (int i = 0; i < 256; ++i) p[size_t(i)] = uint32_t(i) * 0x01000000u + uint32_t(i * 977) % 0x1000000u;
  // Zero alpha with a nonzero colour, so the test can see the colour survive.
  p[0] = 0x00123456;  // fully transparent, colour kept
  return p;
}

// Bitmap whose size cannot change.
class FixedBitmap : public MemoryBitmap {
public:
  FixedBitmap() : MemoryBitmap(2, 2) {}
  bool Resize(int, int) override { return false; }
};

}  // namespace

TEST(PngResource, DecodesColourTypesIntoPixelWords) {
  std::vector<uint32_t> pixels = SamplePixels();
  Bytes rgba = MakeRgbaPng(16, 16, pixels);
  Bytes rgb = MakePng(3, 2, PNG_COLOR_TYPE_RGB, 8, Rgb8);
  Bytes deep = MakePng(2, 2, PNG_COLOR_TYPE_RGB_ALPHA, 16, Rgba16);
  Bytes grey = MakePng(4, 1, PNG_COLOR_TYPE_GRAY, 2, Grey2);
  Resources res({{"PNG", 1, rgba.data(), rgba.size()},
                 {"PNG", 2, rgb.data(), rgb.size()},
                 {"PNG", 3, deep.data(), deep.size()},
                 {"PNG", 4, grey.data(), grey.size()}});
  ASSERT_NE(res.Module(), nullptr) << "a resource module could not be made";

  BitmapPtr a(LoadPngResource(res.Module(), 0x10001, nullptr));  // only the low 16 bits count
  ASSERT_TRUE(a) << "8-bit RGBA resource";
  ASSERT_EQ(a->Width(), 16) << "width";
  bool same = true;
  for (int i = 0; i < 256; ++i) same = same && a->Bits()[i] == pixels[size_t(i)];
  EXPECT_TRUE(same) << "words carry the file's alpha and colour, transparent colour kept";
  // Word 1 has alpha 1 from SamplePixels. The bytes in memory read blue first and alpha last.
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(a->Bits() + 1);
  EXPECT_EQ(bytes[3], 1) << "memory byte 3 is alpha";
  EXPECT_EQ(bytes[0], pixels[1] & 0xFF) << "memory byte 0 is blue";

  BitmapPtr b(LoadPngResource(res.Module(), 2, nullptr));
  ASSERT_TRUE(b) << "RGB resource";
  EXPECT_EQ(At(*b, 2, 1), 0xFF141516u) << "RGB without transparency is opaque";

  BitmapPtr c(LoadPngResource(res.Module(), 3, nullptr));
  ASSERT_TRUE(c) << "16-bit resource";
  // The high bytes of the samples give alpha 0xFE, red 0xAB, green 0x34 and blue 0x78.
  EXPECT_EQ(At(*c, 1, 0), 0xFEAB3478u) << "16-bit samples keep their high bytes";
  EXPECT_EQ(At(*c, 0, 0), 0x01010101u) << "16-bit first pixel";

  BitmapPtr g(LoadPngResource(res.Module(), 4, nullptr));
  ASSERT_TRUE(g) << "2-bit grey resource";
  EXPECT_EQ(At(*g, 3, 0), 0xFFFFFFFFu) << "grey level 3 of 3 is opaque white";
  // Level 1 of 3 scales to 0x55, and level 3 scales to 0xFF.
  EXPECT_EQ(At(*g, 1, 0), 0xFF555555u) << "grey level 1 of 3";

  EXPECT_EQ(LoadPngResource(res.Module(), 9, nullptr), nullptr) << "missing resource";
  // Looks under the JPG type, where id 1 does not exist.
  EXPECT_EQ(LoadJpegResource(res.Module(), 1, nullptr), nullptr) << "a PNG is no JPG resource";
}

TEST(PngResource, TargetContract) {
  Bytes png = MakePng(3, 2, PNG_COLOR_TYPE_RGB, 8, Rgb8);
  Resources res({{"PNG", 7, png.data(), png.size()}});
  MemoryBitmap target(10, 10);
  // The 10 by 10 target is resized to 3 by 2 and returned itself.
  EXPECT_EQ(LoadPngResource(res.Module(), 7, &target), &target) << "the target is returned";
  EXPECT_EQ(target.Width(), 3) << "the target takes the image's size";
  // Rgb8 at column 0 gives 0, 1, 2.
  EXPECT_EQ(At(target, 0, 1), 0xFF000102u) << "the target holds the image";
  FixedBitmap fixed;
  // Resize fails, so the load fails.
  EXPECT_EQ(LoadPngResource(res.Module(), 7, &fixed), nullptr) << "a target that cannot resize";
}

TEST(JpegResource, CutShortAndOtherColourSpaces) {
  Bytes rgb = MakeJpeg(24, 16, 3, 200);
  Bytes grey = MakeJpeg(8, 8, 1, 90);
  Bytes cmyk = MakeJpeg(9, 7, 4, 0);
  // Six bytes short of the full stream.
  Bytes cut(rgb.begin(), rgb.end() - 6);  // into the entropy-coded data, end marker gone
  Resources res({{"JPG", 1, rgb.data(), rgb.size()},
                 {"JPG", 2, grey.data(), grey.size()},
                 {"JPG", 3, cmyk.data(), cmyk.size()},
                 {"JPG", 4, cut.data(), cut.size()}});
  BitmapPtr a(LoadJpegResource(res.Module(), 1, nullptr));
  ASSERT_TRUE(a) << "RGB JPEG";
  uint32_t p = At(*a, 5, 5);
  EXPECT_EQ(p >> 24, 255u) << "JPEG pixels are opaque";
  // JPEG is lossy, so 200 may come back a few levels off.
  EXPECT_NEAR(double(p & 0xFF), 200.0, 3.0) << "blue of a flat 200 image";

  BitmapPtr g(LoadJpegResource(res.Module(), 2, nullptr));
  ASSERT_TRUE(g) << "grey JPEG";
  EXPECT_EQ(At(*g, 3, 3) & 0xFF, (At(*g, 3, 3) >> 16) & 0xFF) << "grey fills every channel";

  BitmapPtr c(LoadJpegResource(res.Module(), 3, nullptr));
  ASSERT_TRUE(c) << "CMYK JPEG";
  ASSERT_EQ(c->Width(), 9) << "CMYK width";
  ASSERT_EQ(c->Height(), 7) << "CMYK height";
  bool zero = true;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) zero = zero && At(*c, x, y) == 0;
  EXPECT_TRUE(zero) << "four-component rows decode to transparent black";

  BitmapPtr t(LoadJpegResource(res.Module(), 4, nullptr));
  ASSERT_TRUE(t) << "a JPEG cut short decodes as if it ended there";
  EXPECT_EQ(t->Height(), 16) << "at its full size";
  EXPECT_NEAR(double(At(*t, 0, 0) & 0xFF), 200.0, 3.0) << "the part that arrived is intact";
}

TEST(ImageFiles, ExtensionsAndLoaderList) {
  Bytes png = MakePng(3, 2, PNG_COLOR_TYPE_RGB, 8, Rgb8);
  Bytes jpeg = MakeJpeg(4, 4, 3, 10);
  std::string pngPath = ScratchPath("image.PnG"), jpegPath = ScratchPath("image.jpeg");
  // The only dot is in a directory name, not the file name.
  std::string noDot = ScratchPath("dir.png/image");
  ASSERT_TRUE(WriteFile(pngPath, png)) << "scratch PNG file";
  ASSERT_TRUE(WriteFile(jpegPath, jpeg)) << "scratch JPEG file";
  BitmapPtr a(LoadPngFile(pngPath.c_str(), true, nullptr));
  EXPECT_TRUE(a) << "'.PnG' passes the extension check";
  // With the second argument true the extension is checked. With false, the following calls rely
  // on the contents or on the file existing.
  EXPECT_EQ(LoadPngFile(jpegPath.c_str(), true, nullptr), nullptr) << "a JPEG extension is refused";
  EXPECT_EQ(LoadPngFile(noDot.c_str(), true, nullptr), nullptr) << "no dot in the last component";
  EXPECT_EQ(LoadPngFile("", true, nullptr), nullptr) << "empty path";
  BitmapPtr j(LoadJpegFile(jpegPath.c_str(), true, nullptr));
  EXPECT_TRUE(j) << "'.jpeg' passes";
  EXPECT_EQ(LoadJpegFile(pngPath.c_str(), false, nullptr), nullptr) << "a PNG is no JPEG";
  EXPECT_EQ(LoadPngFile("no/such/file.png", false, nullptr), nullptr) << "missing file";

  MemoryBitmap saved(5, 3);
  for (int i = 0; i < 15; ++i) saved.Bits()[i] = 0x80000000u | uint32_t(i * 0x030201);
  std::string round = ScratchPath("written.png");
  ASSERT_TRUE(SavePng(saved, round.c_str())) << "the writer writes";
  BitmapPtr back(LoadPngFile(round.c_str(), true, nullptr));
  ASSERT_TRUE(back) << "the written file loads";
  // 60 bytes is all 15 words of the 5 by 3 image, which holds only because both bitmaps keep their
  // rows 5 words apart.
  EXPECT_EQ(0, std::memcmp(back->Bits(), saved.Bits(), 60)) << "written and read back alike";
  EXPECT_FALSE(SavePng(MemoryBitmap(), round.c_str())) << "an empty bitmap is not written";

  const ImageLoaderEntry* list = ImageLoaders();
  ASSERT_TRUE(list && list->next) << "two file loaders are registered";
  EXPECT_EQ(list->load, &LoadPngFile) << "PNG first";
  EXPECT_EQ(list->next->load, &LoadJpegFile) << "JPEG second";
  // "PNG files (*.PNG)" is 17 bytes and "*.PNG" is 5. Each is followed by a NUL, and the literal's
  // own NUL makes 25, covering the double-NUL end.
  EXPECT_EQ(0, std::memcmp(PngFileTypes(), "PNG files (*.PNG)\0*.PNG\0", 25)) << "PNG filter pair";
  // The pattern starts 33 bytes in, after the description and its NUL.
  EXPECT_STREQ(JpegFileTypes() + 33, "*.JPG;*.JPEG;*.JFIF") << "JPEG filter pattern";
  for (const std::string& p : {pngPath, jpegPath, round}) std::remove(p.c_str());
}

// Damaged images through every loader: each gives null, or (JPEG) an image of the
// undamaged size, and says nothing on standard error; none may crash or read outside its
// data.
TEST(DamagedImages, EveryLoaderSurvives) {
  Bytes png = MakeRgbaPng(16, 16, SamplePixels());
  Bytes jpeg = MakeJpeg(16, 16, 3, 128);
  struct Case {
    std::string what;
    Bytes bytes;
    bool mustFail;  // for every loader
  };
  std::vector<Case> cases;
  // Cuts inside the signature, right after it, inside IHDR, just after the complete IHDR chunk,
  // and deeper into the data. size - 13 drops the 12-byte IEND chunk and one byte more. Every
  // loader must refuse all of them.
  for (size_t cut :
       {size_t(0), size_t(7), size_t(8), size_t(20), size_t(33), size_t(40), png.size() / 2, png.size() - 13})
    cases.push_back({"PNG cut at " + std::to_string(cut), Bytes(png.begin(), png.begin() + long(cut)), true});
  // Flips land in the signature, the IHDR type, the width, the bit depth and the IHDR CRC, among
  // others. Each must be refused.
  for (size_t at : {size_t(1), size_t(13), size_t(17), size_t(24), size_t(30), size_t(45), png.size() / 2}) {
    Bytes b = png;
    b[at] ^= 0x5A;
    cases.push_back({"PNG byte flipped at " + std::to_string(at), b, true});
  }
  cases.push_back({"PNG zero width", WithPngSize(png, 0, 16), true});
  cases.push_back({"PNG zero height", WithPngSize(png, 16, 0), true});
  cases.push_back({"PNG 40000 wide", WithPngSize(png, 40000, 1), true});
  cases.push_back({"PNG 20000 by 20000", WithPngSize(png, 20000, 20000), true});
  cases.push_back({"PNG 2^31 wide", WithPngSize(png, 0x80000000u, 0x80000000u), true});
  for (size_t cut :
       {size_t(0), size_t(7), size_t(12), size_t(100), size_t(200), jpeg.size() / 2, jpeg.size() - 2})
    cases.push_back(
        {"JPEG cut at " + std::to_string(cut), Bytes(jpeg.begin(), jpeg.begin() + long(cut)), cut < 200});
  for (size_t at : {size_t(1), size_t(3), size_t(30), size_t(150), jpeg.size() / 2, jpeg.size() - 1}) {
    Bytes b = jpeg;
    b[at] ^= 0xA5;
    // A flipped JPEG may still decode, so the only rule is that any result keeps 16 by 16.
    cases.push_back({"JPEG byte flipped at " + std::to_string(at), b, false});
  }
  cases.push_back({"JPEG zero height", WithJpegSize(jpeg, 16, 0), true});
  cases.push_back({"JPEG 30000 by 30000", WithJpegSize(jpeg, 30000, 30000), true});
  cases.push_back({"JPEG 65000 by 2", WithJpegSize(jpeg, 65000, 2), true});

  std::vector<ResourceSpec> specs;
  for (size_t i = 0; i < cases.size(); ++i) {
    // Each case goes in twice, under PNG and under JPG with id i + 1, so all four loaders see the
    // same bytes. Ids start at 1.
    specs.push_back({"PNG", int(i + 1), cases[i].bytes.data(), cases[i].bytes.size()});
    specs.push_back({"JPG", int(i + 1), cases[i].bytes.data(), cases[i].bytes.size()});
  }
  Resources res(specs, "damaged.exe");
  ASSERT_NE(res.Module(), nullptr) << "a resource module could not be made";
  std::string path = ScratchPath("damaged.img");
  // The capture starts after the module is built. From here on only the scratch-file writes and
  // the loaders run.
  StandardErrorCapture capture(ScratchPath("damaged.stderr"));
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // One scratch file is overwritten for each case, so both file loaders read the current case's
    // bytes.
    ASSERT_TRUE(WriteFile(path, c.bytes)) << "scratch file for " << c.what;
    BitmapPtr results[4] = {BitmapPtr(LoadPngResource(res.Module(), int(i + 1), nullptr)),
                            BitmapPtr(LoadPngFile(path.c_str(), false, nullptr)),
                            BitmapPtr(LoadJpegResource(res.Module(), int(i + 1), nullptr)),
                            BitmapPtr(LoadJpegFile(path.c_str(), false, nullptr))};
    const char* names[4] = {"LoadPngResource", "LoadPngFile", "LoadJpegResource", "LoadJpegFile"};
    for (int k = 0; k < 4; ++k) {
      if (c.mustFail) {
        EXPECT_FALSE(results[k]) << names[k] << " accepted " << c.what;
      } else if (results[k]) {
        EXPECT_EQ(results[k]->Width(), 16) << names[k] << " width of " << c.what;
        EXPECT_EQ(results[k]->Height(), 16) << names[k] << " height of " << c.what;
      }
    }
  }
  // Restore returns descriptor 2 to the real stream and hands back everything written while it was
  // captured.
  EXPECT_EQ(capture.Restore(), "") << "the loaders wrote to standard error";
  std::remove(path.c_str());
}
