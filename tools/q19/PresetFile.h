#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Standard VST program (.fxp) and bank (.fxb) files. All fields are big-endian.
struct PresetProgram {
  std::string name;
  std::vector<float> normalisedValues;
};

struct PresetFile {
  bool isBank = false;
  bool isOpaqueChunk = false;  // 'FPCh' / 'FBCh': the plug-in's own state format
  int32_t fxID = 0;
  int32_t fxVersion = 0;
  int32_t count = 0;           // parameters of a program, programs of a bank
  int32_t currentProgram = 0;  // banks of version 2 only
  std::vector<PresetProgram> programs;
  std::vector<uint8_t> chunk;
};

// Parses the bytes of a preset file; throws Failure (kExitPreset) naming path and the fault.
PresetFile ParsePresetFile(const std::vector<uint8_t>& bytes, const std::string& path);
PresetFile ReadPresetFile(const std::string& path);

// Program ('FxCk' or 'FPCh') or bank ('FxBk' or 'FBCh', version 2) file bytes of `preset`.
// A chunk file carries the first program's name and parameter count beside its chunk.
std::vector<uint8_t> SerializePresetFile(const PresetFile& preset, int32_t numParams);

std::string FourCharText(int32_t id);
