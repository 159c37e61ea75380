// q19 preset save | show: standard program and bank files of the plug-in's settings.
#include "Commands.h"

#include "AudioFile.h"
#include "Failure.h"
#include "Options.h"
#include "ParameterMap.h"
#include "PluginLocator.h"
#include "PluginSession.h"
#include "PresetFile.h"
#include "TextAndFiles.h"

#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

constexpr size_t kMaxProgramName = 27;  // the file's 28-byte field holds a terminator

// Reads the current value of every parameter in index order, the form a value-based preset stores.
std::vector<float> NormalisedValues(PluginHost& host) {
  std::vector<float> values;
  for (int i = 0; i < host.ParameterCount(); ++i) values.push_back(host.GetParameter(i));
  return values;
}

// Standard output is written and flushed directly. A file is written under a temporary name beside
// the target and moved into place only after a complete write and close; on failure the temporary
// file is removed and the target is never touched.
void WriteBytes(const std::string& out, const std::vector<uint8_t>& bytes) {
  if (IsStdio(out)) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
      Fail(kExitOutput, "-: standard output cannot be written");
    }
    return;
  }
  std::string temp = TemporaryPathBeside(out);
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // A failed close also counts as a failed write, since buffered bytes may not have reached the
  // file.
  if (file && std::fclose(file) != 0) written = false;
  if (!written) {
    std::remove(temp.c_str());
    Fail(kExitOutput, out + ": cannot be written");
  }
  MoveIntoPlace(temp, out);
}

int RunPresetSave(const Arguments& args) {
  Options options(args, {"chunk", "stereo"}, {"voicing", "plugin", "set", "preset", "name", "type"});
  options.ExpectPositional(1, "OUT.fxp or OUT.fxb file");
  const std::string out = options.Positional()[0];
  // --type wins; otherwise standard output defaults to a program, and a file goes by its
  // lower-cased extension.
  const std::string form = LowerCase(options.Has("type") ? options.Value("type")
                                     : IsStdio(out)      ? "fxp"
                                                         : ExtensionOf(out));
  if (form != "fxp" && form != "fxb") {
    Fail(kExitUsage, out + ": a preset is saved as a program (.fxp) or a bank (.fxb)" +
                         (IsStdio(out) ? " (--type fxp|fxb)" : ""));
  }
  // The default name is the file's stem, or q19 on standard output.
  const std::string name = options.Value("name", IsStdio(out) ? "q19" : StemOf(out));
  if (name.size() > kMaxProgramName) {
    Fail(kExitUsage, "--name '" + name + "': at most 27 characters fit a preset file");
  }
  // Rate and block size are fixed values here, since no audio is processed.
  std::unique_ptr<PluginHost> host = OpenPlugin(SettingsFrom(options), 44100.0, 512);
  // The zeroed field plus a copy of at most 27 characters keeps the name terminated.
  char field[kMaxProgramName + 1] = {};
  name.copy(field, kMaxProgramName);
  host->Dispatch(effSetProgramName, 0, 0, field);

  PresetFile preset;
  preset.isBank = form == "fxb";
  preset.isOpaqueChunk = options.Has("chunk");
  preset.fxID = host->Effect().uniqueID;
  preset.fxVersion = host->Effect().version;
  // A chunk file stores the plug-in's own state and the name; no parameter values are read.
  if (preset.isOpaqueChunk) {
    preset.chunk = host->GetChunk(preset.isBank);
    if (preset.chunk.empty()) Fail(kExitPlugin, host->Path() + ": the plug-in gives no state chunk");
    preset.programs.push_back({name, {}});
  } else if (!preset.isBank) {
    preset.programs.push_back({name, NormalisedValues(*host)});
  } else {
    // Every program of the plug-in, each as it stands, then back to the current one.
    preset.currentProgram = int32_t(host->Dispatch(effGetProgram));
    for (int p = 0; p < host->Effect().numPrograms; ++p) {
      host->Dispatch(effSetProgram, 0, p);
      preset.programs.push_back({host->TextOf(effGetProgramName), NormalisedValues(*host)});
    }
    host->Dispatch(effSetProgram, 0, preset.currentProgram);
  }
  WriteBytes(out, SerializePresetFile(preset, host->ParameterCount()));
  // The report goes to stderr when the preset itself went to stdout, so the two never mix.
  std::fprintf(IsStdio(out) ? stderr : stdout, "%s: %s \"%s\", %d parameters%s\n", out.c_str(),
               preset.isBank ? "bank with program" : "program", name.c_str(), host->ParameterCount(),
               preset.isOpaqueChunk ? " in the plug-in's own state" : "");
  return kExitOk;
}

// A bank reports its program count and current program; a program reports its chunk size or its
// value count.
std::string FormText(const PresetFile& preset) {
  if (preset.isBank) {
    return std::string("bank (") + (preset.isOpaqueChunk ? "FBCh, the plug-in's own state of " : "FxBk, ") +
           std::to_string(preset.count) + " programs, current " + std::to_string(preset.currentProgram) + ")";
  }
  return std::string("program (") +
         (preset.isOpaqueChunk
              ? "FPCh, the plug-in's own state, " + std::to_string(preset.chunk.size()) + " bytes"
              : "FxCk, " + std::to_string(preset.count) + " normalised values") +
         ")";
}

// Each row shows the index, the name, the plain value from ParameterMap, the plug-in's own display
// text and the raw normalised value.
void PrintValues(PluginHost& host, ParameterMap& parameters) {
  std::vector<double> plain = parameters.PlainValues();
  for (const HostParameter& p : parameters.Parameters()) {
    std::printf("  %2d  %-12s %-10s %-8s (normalised %.6g)\n", p.index, p.name.c_str(),
                PlainText(plain[size_t(p.index)]).c_str(), host.ParameterDisplay(p.index).c_str(),
                double(host.GetParameter(p.index)));
  }
}

int RunPresetShow(const Arguments& args) {
  Options options(args, {}, {"plugin"});
  options.ExpectPositional(1, "preset FILE");
  const std::string path = options.Positional()[0];
  PresetFile preset = ReadPresetFile(path);
  std::printf("file:     %s\n", path.c_str());
  std::printf("form:     %s\n", FormText(preset).c_str());
  std::printf("plug-in:  '%s' (0x%08X), version %d\n", FourCharText(preset.fxID).c_str(),
              unsigned(preset.fxID), preset.fxVersion);

  // Display texts come from the plug-in the file was made for.
  std::string voicing = FourCharText(preset.fxID) == "Vq7D" ? "dar" : "lum";
  bool ours = FourCharText(preset.fxID) == "Vq7L" || voicing == "dar";
  if (!ours && !options.Has("plugin")) {
    for (size_t p = 0; p < preset.programs.size(); ++p) {
      std::printf("program %zu: \"%s\"\n", p, preset.programs[p].name.c_str());
      for (size_t i = 0; i < preset.programs[p].normalisedValues.size(); ++i) {
        std::printf("  %2zu  normalised %.6g\n", i, double(preset.programs[p].normalisedValues[i]));
      }
    }
    return kExitOk;
  }
  // The plug-in is opened without a rate or block size, since only display texts are needed.
  PluginHost host;
  host.Load(LocatePlugin(options.Value("plugin"), voicing));
  host.Open();
  ParameterMap parameters(host);
  // Chunk state cannot be read value by value from the file, so the plug-in takes it and its
  // parameters are read back.
  if (preset.isOpaqueChunk) {
    ApplyPreset(host, preset, path);
    if (!preset.programs.empty()) std::printf("name:     \"%s\"\n", preset.programs[0].name.c_str());
    PrintValues(host, parameters);
    return kExitOk;
  }
  ApplyPreset(host, preset, path);  // checks the plug-in and the parameter counts
  // Each program is written again before printing, so the display texts belong to that program.
  for (size_t p = 0; p < preset.programs.size(); ++p) {
    std::printf("program %zu: \"%s\"\n", p, preset.programs[p].name.c_str());
    for (int i = 0; i < host.ParameterCount(); ++i) {
      host.SetParameter(i, preset.programs[p].normalisedValues[size_t(i)]);
    }
    PrintValues(host, parameters);
  }
  return kExitOk;
}

}  // namespace

// The first argument picks the subcommand, and the rest are passed on without it.
int RunPreset(const Arguments& args) {
  if (!args.empty() && args[0] == "save") return RunPresetSave(Arguments(args.begin() + 1, args.end()));
  if (!args.empty() && args[0] == "show") return RunPresetShow(Arguments(args.begin() + 1, args.end()));
  Fail(kExitUsage, "preset: expected 'preset save OUT.fxp|OUT.fxb' or 'preset show FILE'");
}
