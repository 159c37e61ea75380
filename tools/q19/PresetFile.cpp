/*
 * Reads and writes VST program and bank preset files as big-endian byte streams. Parsing goes
 * through Reader, and each nested record gets a fresh Reader bounded by that record's end, so a
 * bad count cannot read past it. Every bounds fault goes through Damaged, which reports with
 * kExitPreset. ParsePresetFile branches on the four-character kind after the 'CcnK' header. A
 * program yields one PresetProgram or an opaque chunk, and a bank yields its embedded program
 * records or a chunk. SerializePresetFile does the reverse with Writer, whose BeginRecord and
 * EndRecord calls must nest, because each EndRecord fills in its record's byte count after the
 * contents.
 */
#include "PresetFile.h"

#include "Failure.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Packs four characters most significant first, with the first character in the top byte, matching
// how Reader::Int decodes the same four bytes from a file.
constexpr int32_t FourChar(const char (&t)[5]) {
  return int32_t((uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) |
                 (uint32_t(uint8_t(t[2])) << 8) | uint32_t(uint8_t(t[3])));
}

constexpr int32_t kChunkMagic = FourChar("CcnK");
constexpr int32_t kProgramParams = FourChar("FxCk");
constexpr int32_t kProgramChunk = FourChar("FPCh");
constexpr int32_t kBankParams = FourChar("FxBk");
constexpr int32_t kBankChunk = FourChar("FBCh");
constexpr size_t kProgramNameBytes = 28;
// Seven 4-byte fields ('CcnK', byte count, kind, version, fxID, fxVersion, parameter count) plus
// the 28-byte name: 4 * 7 + 28 = 56 bytes, the least any embedded bank program can occupy.
constexpr size_t kProgramHeaderBytes = 4 * 7 + kProgramNameBytes;  // up to the values

// Bounds-checked big-endian reader over one file's bytes.
class Reader {
public:
  // Reads only within [begin, end) and keeps references to bytes and path, so both must outlive
  // the reader.
  Reader(const std::vector<uint8_t>& bytes, const std::string& path, size_t begin, size_t end)
      : mBytes(bytes), mPath(path), mPos(begin), mEnd(end) {}

  int32_t Int() {
    Need(4);
    uint32_t v = 0;
    // Most significant byte first, so the bytes 00 00 01 00 give 256.
    for (int i = 0; i < 4; ++i) v = (v << 8) | mBytes[mPos++];
    return int32_t(v);
  }
  float Float() {
    int32_t bits = Int();
    float f;
    // Reinterprets the 32 bits as an IEEE float instead of converting the integer's value.
    std::memcpy(&f, &bits, 4);
    return f;
  }
  std::string Name() {
    Need(kProgramNameBytes);
    const char* p = reinterpret_cast<const char*>(&mBytes[mPos]);
    // Stops at the first NUL; a name that fills all 28 bytes has no terminator and is kept whole.
    std::string name(p, strnlen(p, kProgramNameBytes));
    mPos += kProgramNameBytes;
    return name;
  }
  void Skip(size_t n) {
    Need(n);
    mPos += n;
  }
  size_t Pos() const { return mPos; }
  // Cannot underflow while every advance goes through Need, which keeps mPos at or below mEnd.
  size_t Left() const { return mEnd - mPos; }
  [[noreturn]] void Damaged(const std::string& what) const {
    Fail(kExitPreset, mPath + ": damaged preset file (" + what + ")");
  }

private:
  void Need(size_t n) const {
    if (Left() < n) Damaged("it ends early");
  }
  const std::vector<uint8_t>& mBytes;
  const std::string& mPath;
  size_t mPos, mEnd;
};

// Reads the 'CcnK' header and checks that its byte count fits the data; returns the end.
// Some hosts write a byte count of 0: the record then runs to the end of what holds it.
size_t ReadRecordHeader(Reader& r) {
  if (r.Int() != kChunkMagic) r.Damaged("no 'CcnK' header");
  int32_t byteSize = r.Int();
  if (byteSize == 0) return r.Pos() + r.Left();
  if (byteSize < 0 || size_t(byteSize) > r.Left()) r.Damaged("byte count exceeds the file");
  return r.Pos() + size_t(byteSize);
}

std::vector<float> ReadValues(Reader& r, int32_t count) {
  // Checked before allocating, so a huge count in a short file fails instead of reserving memory;
  // with 40 bytes left, at most 10 values fit.
  if (count < 0 || size_t(count) > r.Left() / 4) r.Damaged("parameter count exceeds the file");
  std::vector<float> values(static_cast<size_t>(count));
  for (float& v : values) {
    v = r.Float();
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    if (!(v >= 0.0f && v <= 1.0f)) r.Damaged("a parameter value is not within 0 to 1");
  }
  return values;
}

std::vector<uint8_t> ReadOpaque(Reader& r, const std::vector<uint8_t>& bytes) {
  int32_t size = r.Int();
  if (size < 0 || size_t(size) > r.Left()) r.Damaged("chunk size exceeds the file");
  // Copies the chunk by its absolute offset in the whole file, then Skip moves the reader past it.
  std::vector<uint8_t> chunk(bytes.begin() + long(r.Pos()), bytes.begin() + long(r.Pos()) + size);
  r.Skip(size_t(size));
  return chunk;
}

}  // namespace

// Turns a four-character id into text for messages, most significant byte first, and shows any
// byte outside printable ASCII as '?'.
std::string FourCharText(int32_t id) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = char((uint32_t(id) >> shift) & 0xFF);
    text += (c >= 32 && c < 127) ? c : '?';
  }
  return text;
}

PresetFile ParsePresetFile(const std::vector<uint8_t>& bytes, const std::string& path) {
  PresetFile file;
  Reader r(bytes, path, 0, bytes.size());
  size_t end = ReadRecordHeader(r);
  // The outer reader covered the whole file; from here on, reads stop at the record's declared
  // end.
  Reader body(bytes, path, r.Pos(), end);
  int32_t kind = body.Int();
  int32_t version = body.Int();
  file.fxID = body.Int();
  file.fxVersion = body.Int();
  int32_t count = body.Int();
  // For a program this is the parameter count, and for a bank the program count.
  file.count = count;

  if (kind == kProgramParams || kind == kProgramChunk) {
    // Program files accept only version 1; a chunk program keeps its count in file.count but has
    // no values.
    if (version != 1) body.Damaged("unknown program version " + std::to_string(version));
    PresetProgram program;
    program.name = body.Name();
    file.isOpaqueChunk = kind == kProgramChunk;
    if (file.isOpaqueChunk) {
      file.chunk = ReadOpaque(body, bytes);
    } else {
      program.normalisedValues = ReadValues(body, count);
    }
    file.programs.push_back(std::move(program));
    return file;
  }
  if (kind != kBankParams && kind != kBankChunk) body.Damaged("neither a program nor a bank");
  if (version != 1 && version != 2) body.Damaged("unknown bank version " + std::to_string(version));
  file.isBank = true;
  file.isOpaqueChunk = kind == kBankChunk;
  // Both bank versions reserve 128 bytes after the program count; version 2 uses the first 4 of
  // them for the current program.
  if (version == 2) {
    file.currentProgram = body.Int();
    body.Skip(124);
  } else {
    body.Skip(128);
  }
  if (file.isOpaqueChunk) {
    file.chunk = ReadOpaque(body, bytes);
    return file;
  }
  // Each embedded program takes at least kProgramHeaderBytes, so with 560 bytes left any count
  // above 10 is rejected before the loop.
  if (count < 0 || size_t(count) > body.Left() / kProgramHeaderBytes) {
    body.Damaged("program count exceeds the file");
  }
  for (int32_t p = 0; p < count; ++p) {
    // Each program record gets its own reader, starting where the previous record ended and
    // bounded by the bank's end; its fields are then bounded by the program's own end.
    Reader program(bytes, path, body.Pos(), end);
    size_t programEnd = ReadRecordHeader(program);
    Reader fields(bytes, path, program.Pos(), programEnd);
    if (fields.Int() != kProgramParams) fields.Damaged("a bank program is not a parameter list");
    fields.Skip(4);  // version
    // Programs must carry the bank's fxID; their version and fxVersion are skipped unchecked.
    if (fields.Int() != file.fxID) fields.Damaged("a bank program belongs to another plug-in");
    fields.Skip(4);  // fxVersion
    int32_t numParams = fields.Int();
    PresetProgram entry;
    entry.name = fields.Name();
    entry.normalisedValues = ReadValues(fields, numParams);
    file.programs.push_back(std::move(entry));
    // A program whose byte count was 0 ends after its values.
    body.Skip((programEnd == end ? fields.Pos() : programEnd) - body.Pos());
  }
  // Version-1 banks never set this; an out-of-range value, such as 5 in a 3-program bank, falls
  // back to 0.
  if (file.currentProgram < 0 || file.currentProgram >= count) file.currentProgram = 0;
  return file;
}

PresetFile ReadPresetFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(kExitPreset, path + ": cannot open preset file (" + std::strerror(errno) + ")");
  // Reads the whole file into memory; the extra parentheses keep this a variable declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // bad() signals a read error; reaching the end of the file alone is not treated as a failure.
  if (in.bad()) Fail(kExitPreset, path + ": cannot read preset file");
  return ParsePresetFile(bytes, path);
}

namespace {

class Writer {
public:
  void Int(int32_t v) {
    // Most significant byte first, the inverse of Reader::Int.
    for (int shift = 24; shift >= 0; shift -= 8) mOut.push_back(uint8_t(uint32_t(v) >> shift));
  }
  void Float(float f) {
    int32_t bits;
    std::memcpy(&bits, &f, 4);
    Int(bits);
  }
  void Name(const std::string& name) {
    char field[kProgramNameBytes] = {};
    // At most 27 characters go into a zeroed field, so the written name always ends in a NUL; a
    // 30-character name is cut to its first 27.
    name.copy(field, kProgramNameBytes - 1);
    mOut.insert(mOut.end(), field, field + kProgramNameBytes);
  }
  void Zeros(size_t n) { mOut.insert(mOut.end(), n, 0); }
  void Bytes(const std::vector<uint8_t>& bytes) { mOut.insert(mOut.end(), bytes.begin(), bytes.end()); }
  // 'CcnK' and a byte count filled in by EndRecord.
  size_t BeginRecord() {
    Int(kChunkMagic);
    Int(0);
    // Returns the offset just past the byte-count field, which EndRecord needs in order to find
    // and patch it.
    return mOut.size();
  }
  void EndRecord(size_t start) {
    // The count covers everything written after the byte-count field; each EndRecord must get the
    // start from its own BeginRecord so nested records patch their own counts.
    uint32_t size = uint32_t(mOut.size() - start);
    for (int i = 0; i < 4; ++i) mOut[start - 4 + size_t(i)] = uint8_t(size >> (24 - 8 * i));
  }
  std::vector<uint8_t> Take() { return std::move(mOut); }

private:
  std::vector<uint8_t> mOut;
};

// Writes one complete 'FxCk' record at version 1, taking the parameter count from the program's
// value list.
void WriteProgram(Writer& w, const PresetProgram& program, int32_t fxID, int32_t fxVersion) {
  size_t start = w.BeginRecord();
  w.Int(kProgramParams);
  w.Int(1);
  w.Int(fxID);
  w.Int(fxVersion);
  w.Int(int32_t(program.normalisedValues.size()));
  w.Name(program.name);
  for (float v : program.normalisedValues) w.Float(v);
  w.EndRecord(start);
}

}  // namespace

std::vector<uint8_t> SerializePresetFile(const PresetFile& preset, int32_t numParams) {
  Writer w;
  if (!preset.isBank && !preset.isOpaqueChunk) {
    // A plain program file is a single program record; at() throws std::out_of_range if programs
    // is empty.
    WriteProgram(w, preset.programs.at(0), preset.fxID, preset.fxVersion);
    return w.Take();
  }
  size_t start = w.BeginRecord();
  w.Int(preset.isBank ? (preset.isOpaqueChunk ? kBankChunk : kBankParams) : kProgramChunk);
  // Banks are always written as version 2, so currentProgram is kept.
  w.Int(preset.isBank ? 2 : 1);
  w.Int(preset.fxID);
  w.Int(preset.fxVersion);
  if (preset.isBank) {
    w.Int(int32_t(preset.programs.size()));
    w.Int(preset.currentProgram);
    w.Zeros(124);
  } else {
    // A chunk program records the caller's numParams and the first program's name, or an empty
    // name when there are no programs.
    w.Int(numParams);
    w.Name(preset.programs.empty() ? std::string() : preset.programs[0].name);
  }
  if (preset.isOpaqueChunk) {
    w.Int(int32_t(preset.chunk.size()));
    w.Bytes(preset.chunk);
  } else {
    for (const PresetProgram& program : preset.programs) {
      WriteProgram(w, program, preset.fxID, preset.fxVersion);
    }
  }
  w.EndRecord(start);
  return w.Take();
}
