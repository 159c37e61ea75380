/*
 * Runs the demo, info, tables and version subcommands. Each one parses its own options, does its
 * work and returns an exit code. The demo synthesizes a dry riff and renders it through the
 * plug-in in four settings, entirely in memory. It writes each result as a WAV, a picture and a
 * statistics row. Info and version load the plug-in through PluginHost and print what it reports.
 * Tables prints or plots the triode transfer tables from the voicing header.
 */
#include "Commands.h"

#include "AudioFile.h"
#include "DemoRiff.h"
#include "Failure.h"
#include "Options.h"
#include "ParameterMap.h"
#include "Pictures.h"
#include "PluginSession.h"
#include "PluginLocator.h"
#include "SignalStats.h"
#include "TextAndFiles.h"

#include "amp/VoicingTables.h"

#include <algorithm>
#include <cstdio>

namespace {

// Block size the demo opens the plug-in with, and the most frames passed to each Process call.
constexpr int kDefaultBlock = 512;

// Renders a whole signal held in memory (the demo).
std::vector<float> RenderSignal(const PluginSettings& settings, const std::vector<float>& mono,
                                int sampleRate) {
  // Each call opens a new plug-in host, so every demo render starts from a freshly opened plug-in.
  std::unique_ptr<PluginHost> host = OpenPlugin(settings, sampleRate, kDefaultBlock);
  BlockRenderer renderer(*host, kDefaultBlock, false);
  // Mono in, stereo out: the output holds two interleaved samples per input sample.
  std::vector<float> out(mono.size() * 2);
  host->SetActive(true);
  for (size_t at = 0; at < mono.size(); at += kDefaultBlock) {
    // The last block may be shorter. For example, 100000 samples end with a block of 100000 -
    // 195*512 = 160 frames.
    int frames = int(std::min<size_t>(kDefaultBlock, mono.size() - at));
    // The output offset is twice the input offset, because each output frame is two samples.
    renderer.Process(mono.data() + at, 1, frames, out.data() + 2 * at);
  }
  host->SetActive(false);
  return out;
}

void PrintStatsRow(const std::string& file, const SignalStats& s) {
  std::printf("  %-20s %8.4f %8.4f %8.2f\n", file.c_str(), s.peak, s.rms, s.CrestFactor());
}

// Answers of 0, 1 and -1 print in decimal; any other answer prints in hex.
std::string CanDoText(VstIntPtr answer) {
  char text[32];
  if (answer == 0 || answer == 1 || answer == -1) {
    std::snprintf(text, sizeof text, "%d", int(answer));
  } else {
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(answer));
  }
  return text;
}

}  // namespace

// Accepts only --out (default demo-out) and no positional arguments. The directory is made before
// any file is written.
int RunDemo(const Arguments& args) {
  Options options(args, {}, {"out"});
  options.ExpectPositional(0, "");
  const std::string dir = options.Value("out", "demo-out");
  MakeDirectory(dir);
  constexpr int kRate = 44100;
  std::vector<float> dry = SynthesizeDemoRiff(kRate);
  WriteAudioFile(dir + "/di.wav", kRate, 1, dry, SampleFormat::Default);

  std::printf("ZORV Q19 demo: %.1f s DI guitar riff at %d Hz\n\n", double(dry.size()) / kRate, kRate);
  std::printf("  %-20s %8s %8s %8s\n", "file", "peak", "RMS", "crest");
  PrintStatsRow("di.wav", MeasureSignal(dry.data(), dry.size()));
  // Two voicings times two gain settings give four renders. The gain reaches the plug-in as a
  // parameter assignment ending in =on or =off.
  for (const char* voicing : {"lum", "dar"}) {
    for (const char* gain : {"lo", "hi"}) {
      PluginSettings settings;
      settings.voicing = voicing;
      settings.sets = {std::string("Gain Lo/Hi=") + (gain[0] == 'h' ? "on" : "off")};
      std::vector<float> wet = RenderSignal(settings, dry, kRate);
      std::string name = std::string("q19-") + voicing + "-" + gain;
      WriteAudioFile(dir + "/" + name + ".wav", kRate, 2, wet, SampleFormat::Default);
      RenderPicture picture(kRate);
      // The picture compares the mono dry signal with the stereo wet one over the whole riff.
      picture.Add(dry.data(), 1, wet.data(), int(dry.size()));
      picture.Save(dir + "/" + name + ".png", std::string("demo riff through ZORV Q19 ") +
                                                  (voicing[0] == 'd' ? "Dar" : "Lum") + ", Gain " +
                                                  (gain[0] == 'h' ? "Hi" : "Lo"));
      PrintStatsRow(name + ".wav", MeasureSignal(wet.data(), wet.size()));
    }
  }
  std::printf("\nfiles in %s: di.wav, q19-{lum,dar}-{lo,hi}.wav and .png\n", dir.c_str());
  return kExitOk;
}

int RunInfo(const Arguments& args) {
  Options options(args, {}, {"voicing", "plugin"});
  options.ExpectPositional(0, "");
  PluginSettings settings = SettingsFrom(options);
  // The plug-in is loaded and opened but never activated; only queries follow.
  auto host = std::make_unique<PluginHost>();
  host->Load(LocatePlugin(settings.pluginPath, settings.voicing));
  host->Open();
  AEffect& e = host->Effect();
  std::printf("plug-in:       %s\n", host->Path().c_str());
  std::printf("effect name:   %s\n", host->TextOf(effGetEffectName).c_str());
  std::printf("vendor:        %s\n", host->TextOf(effGetVendorString).c_str());
  std::printf("product:       %s\n", host->TextOf(effGetProductString).c_str());
  std::printf("unique ID:     '%s' (0x%08X)\n", FourCharText(e.uniqueID).c_str(), unsigned(e.uniqueID));
  std::printf("version:       %d (0x%08X)\n", e.version, unsigned(e.version));
  std::printf("VST version:   %d\n", int(host->Dispatch(effGetVstVersion)));
  std::printf("category:      %d\n", int(host->Dispatch(effGetPlugCategory)));
  std::printf("flags:         0x%X", unsigned(e.flags));
  const std::pair<VstInt32, const char*> flags[] = {{effFlagsHasEditor, "editor"},
                                                    {effFlagsCanMono, "mono"},
                                                    {effFlagsCanReplacing, "replacing"},
                                                    {effFlagsProgramChunks, "program chunks"},
                                                    {effFlagsIsSynth, "synth"},
                                                    {effFlagsNoSoundInStop, "no sound in stop"},
                                                    {effFlagsCanDoubleReplacing, "double replacing"}};
  // The separator starts as " (" and becomes ", " after the first set flag. The closing bracket is
  // therefore printed only when at least one flag was named, e.g. " (editor, replacing)".
  const char* separator = " (";
  for (const auto& flag : flags) {
    if (e.flags & flag.first) {
      std::printf("%s%s", separator, flag.second);
      separator = ", ";
    }
  }
  std::printf("%s\n", separator[0] == ',' ? ")" : "");
  std::printf("latency:       %d samples\n", e.initialDelay);
  // Pins whose properties query returns 0 are skipped. The label's last byte is forced to NUL, in
  // case the plug-in filled the whole field.
  auto printPins = [&](const char* title, int count, VstInt32 opcode) {
    std::printf("%-15s%d\n", title, count);
    for (int i = 0; i < count; ++i) {
      VstPinProperties pin{};
      if (host->Dispatch(opcode, i, 0, &pin)) {
        pin.label[sizeof pin.label - 1] = '\0';
        std::printf("  %d: %s (flags 0x%X)\n", i, pin.label, unsigned(pin.flags));
      }
    }
  };
  printPins("inputs:", e.numInputs, effGetInputProperties);
  printPins("outputs:", e.numOutputs, effGetOutputProperties);
  // Each parameter row shows the label and display text the plug-in reports when the listing runs,
  // next to the range from ParameterMap.
  ParameterMap parameters(*host);
  std::printf("parameters:    %d\n", e.numParams);
  for (const HostParameter& p : parameters.Parameters()) {
    std::string range = parameters.RangeText(p);
    std::printf("  %2d  %-12s %-8s %-8s  %s\n", p.index, p.name.c_str(),
                host->ParameterLabel(p.index).c_str(), host->ParameterDisplay(p.index).c_str(),
                range.c_str());
  }
  std::printf("programs:      %d\n", e.numPrograms);
  for (int i = 0; i < e.numPrograms; ++i) {
    std::printf("  %d: %s\n", i, host->TextOf(effGetProgramNameIndexed, i).c_str());
  }
  std::printf("canDo:\n");
  for (const char* text :
       {"receiveVstTimeInfo", "sendVstEvents", "sendVstMidiEvent", "receiveVstEvents", "receiveVstMidiEvent",
        "bypass", "offline", "midiProgramNames", "hasCockosExtensions", "hasCockosViewAsConfig"}) {
    std::printf("  %-24s %s\n", text,
                CanDoText(host->Dispatch(effCanDo, 0, 0, const_cast<char*>(text))).c_str());
  }
  return kExitOk;
}

int RunTables(const Arguments& args) {
  Options options(args, {}, {"voicing", "plot"});
  options.ExpectPositional(0, "");
  if (!options.Has("voicing")) Fail(kExitUsage, "tables: --voicing lum|dar is required");
  // Any voicing other than dar selects the Lum tables.
  bool dar = options.Voicing() == "dar";
  const double* const tables[4] = {
      dar ? ZORV::Dar::kTableA : ZORV::Lum::kTableA, dar ? ZORV::Dar::kTableB : ZORV::Lum::kTableB,
      dar ? ZORV::Dar::kTableC : ZORV::Lum::kTableC, dar ? ZORV::Dar::kTableD : ZORV::Lum::kTableD};
  if (options.Has("plot")) {
    // With --plot, the picture is written instead of the CSV, so the two are never both produced.
    SaveTablePlot(options.Value("plot"),
                  std::string("ZORV Q19 ") + (dar ? "Dar" : "Lum") + ": triode transfer tables", tables,
                  ZORV::kTriodeTableSize);
    return kExitOk;
  }
  std::printf("index,vgk,A,B,C,D\n");
  for (int i = 0; i < ZORV::kTriodeTableSize; ++i) {
    // Row i is for grid voltage 4.0 - i/100, so row 0 is 4.0 and row 400 is 0.0. %.17g prints each
    // double with enough digits to read it back exactly.
    std::printf("%d,%.17g,%.17g,%.17g,%.17g,%.17g\n", i, 4.0 - i / 100.0, tables[0][i], tables[1][i],
                tables[2][i], tables[3][i]);
  }
  return kExitOk;
}

int RunVersion(const Arguments& args) {
  Options options(args, {}, {"voicing", "plugin"});
  options.ExpectPositional(0, "");
  PluginSettings settings = SettingsFrom(options);
  std::printf("q19 %s\n", kQ19Version);
  // Unlike info, version only loads the plug-in and never opens it before reading its name and
  // version.
  PluginHost host;
  host.Load(LocatePlugin(settings.pluginPath, settings.voicing));
  std::printf("plug-in %s, version %d (%s)\n", host.TextOf(effGetEffectName).c_str(), host.Effect().version,
              host.Path().c_str());
  return kExitOk;
}
