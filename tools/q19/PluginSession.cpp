/*
 * Brings a located plug-in up in a DAW's order and then moves audio through it. SettingsFrom
 * gathers the command-line choices. OpenPlugin loads and opens the plug-in, sets rate and block
 * size, then applies a preset and any --set values. ApplyPreset writes either an opaque state
 * chunk or per-parameter values into the effect. BlockRenderer keeps two input and two output
 * buffers of one precision, sized once, and copies each interleaved block in and out around the
 * plug-in's process call.
 */
#include "PluginSession.h"

#include "Failure.h"
#include "Options.h"
#include "ParameterMap.h"
#include "PluginLocator.h"

#include <climits>
#include <unistd.h>

PluginSettings SettingsFrom(const Options& options) {
  PluginSettings settings;
  settings.voicing = options.Voicing();
  settings.pluginPath = options.Value("plugin");
  settings.presetPath = options.Value("preset");
  settings.sets = options.Values("set");
  settings.stereo = options.Has("stereo");
  return settings;
}

void ApplyPreset(PluginHost& host, const PresetFile& preset, const std::string& path) {
  AEffect& effect = host.Effect();
  // A preset made for another plug-in id is refused before anything is written.
  if (preset.fxID != effect.uniqueID) {
    Fail(kExitPreset, path + ": preset of another plug-in ('" + FourCharText(preset.fxID) +
                          "', this one is '" + FourCharText(effect.uniqueID) + "')");
  }
  if (preset.isOpaqueChunk) {
    // Index 0 marks bank state and 1 program state, as in PluginHost::GetChunk.
    VstIntPtr accepted = host.Dispatch(effSetChunk, preset.isBank ? 0 : 1, VstIntPtr(preset.chunk.size()),
                                       const_cast<uint8_t*>(preset.chunk.data()));
    if (accepted != 1) Fail(kExitPreset, path + ": the plug-in rejected the preset's state");
    return;
  }
  for (const PresetProgram& program : preset.programs) {
    // Every program is checked before any is applied, so a damaged file changes no parameter.
    if (int(program.normalisedValues.size()) != host.ParameterCount()) {
      Fail(kExitPreset, path + ": damaged preset file (" + std::to_string(program.normalisedValues.size()) +
                            " parameters, the plug-in has " + std::to_string(host.ParameterCount()) + ")");
    }
  }
  // A bank fills as many programs as the plug-in has, then selects the bank's current one.
  size_t count =
      preset.isBank ? std::min(preset.programs.size(), size_t(effect.numPrograms)) : preset.programs.size();
  // For a bank, each program is selected before its values are set; a single-program file writes
  // into whichever program is current.
  for (size_t p = 0; p < count; ++p) {
    if (preset.isBank) host.Dispatch(effSetProgram, 0, VstIntPtr(p));
    const PresetProgram& program = preset.programs[p];
    for (int i = 0; i < host.ParameterCount(); ++i) {
      host.SetParameter(i, program.normalisedValues[size_t(i)]);
    }
    // The name field holds 27 characters plus a terminator; copy leaves the rest zero and cuts
    // longer names.
    char name[28] = {};
    program.name.copy(name, sizeof name - 1);
    host.Dispatch(effSetProgramName, 0, 0, name);
  }
  // The saved current program is selected only when it lies among those filled; a negative value
  // becomes a huge size_t and fails the test.
  if (preset.isBank && size_t(preset.currentProgram) < count) {
    host.Dispatch(effSetProgram, 0, preset.currentProgram);
  }
}

std::unique_ptr<PluginHost> OpenPlugin(const PluginSettings& settings, double sampleRate, int blockSize) {
  auto host = std::make_unique<PluginHost>();
  host->Load(LocatePlugin(settings.pluginPath, settings.voicing));
  host->Open();
  host->SetSampleRate(sampleRate);
  host->SetBlockSize(blockSize);
  if (!settings.presetPath.empty()) {
    ApplyPreset(*host, ReadPresetFile(settings.presetPath), settings.presetPath);
  }
  std::vector<std::string> sets = settings.sets;
  // Stereo=on goes first, so every --set value comes after it in the list handed to ParameterMap.
  if (settings.stereo) sets.insert(sets.begin(), "Stereo=on");
  if (!sets.empty()) ParameterMap(*host).Apply(sets);
  return host;
}

BlockRenderer::BlockRenderer(PluginHost& host, int blockSize, bool useDouble)
    : mHost(host), mBlockSize(blockSize), mDouble(useDouble) {
  // Only the buffers of the chosen precision are allocated; the others stay empty.
  for (int c = 0; c < 2; ++c) {
    if (useDouble) {
      mDoubleIn[c].assign(size_t(blockSize), 0.0);
      mDoubleOut[c].assign(size_t(blockSize), 0.0);
    } else {
      mFloatIn[c].assign(size_t(blockSize), 0.0f);
      mFloatOut[c].assign(size_t(blockSize), 0.0f);
    }
  }
}

namespace {

// Mono feeds both inputs, as a DAW does with a mono track on a stereo insert. Samples are widened into the
// host buffers, processed, and narrowed back into interleaved stereo.
template <typename Sample, typename ProcessFn>
void RunBlock(std::vector<Sample> (&in)[2], std::vector<Sample> (&out)[2], const float* source,
              int inChannels, int frames, float* destination, ProcessFn process) {
  // With one channel, both inputs read the same sample, so for frame 3 source[3] is read twice;
  // with two channels it reads source[6] and source[7]. Channels beyond the second are skipped by
  // the stride.
  for (int k = 0; k < frames; ++k) {
    in[0][size_t(k)] = source[k * inChannels];
    in[1][size_t(k)] = source[k * inChannels + (inChannels > 1 ? 1 : 0)];
  }
  Sample* inputs[2] = {in[0].data(), in[1].data()};
  Sample* outputs[2] = {out[0].data(), out[1].data()};
  process(inputs, outputs, frames);
  // Each output is narrowed to float and interleaved as left, then right.
  for (int k = 0; k < frames; ++k) {
    destination[2 * k] = float(out[0][size_t(k)]);
    destination[2 * k + 1] = float(out[1][size_t(k)]);
  }
}

}  // namespace

void BlockRenderer::Process(const float* in, int inChannels, int frames, float* out) {
  // Each lambda pairs the buffers with the host call of matching precision.
  if (mDouble) {
    RunBlock(mDoubleIn, mDoubleOut, in, inChannels, frames, out,
             [this](double** i, double** o, int n) { mHost.ProcessDouble(i, o, n); });
  } else {
    RunBlock(mFloatIn, mFloatOut, in, inChannels, frames, out,
             [this](float** i, float** o, int n) { mHost.ProcessFloat(i, o, n); });
  }
}
