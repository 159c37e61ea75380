// q19: renders audio files through the ZORV Q19 plug-in, as a VST 2.4 host does.
#include "Commands.h"
#include "Failure.h"

#include <cstdio>
#include <cstring>

// Each help block starts with two spaces and ends with a newline, so PrintUsage can print the
// blocks one after another with nothing added between them, and main can print a single block
// under "usage:".
const char* const kRenderHelp =
    "  q19 render IN OUT [options]\n"
    "  q19 render IN... --out-dir DIR [-j N] [options]\n"
    "  q19 render IN -n [options]\n"
    "      Renders IN (WAV, FLAC, AIFF, CAF, W64, RF64, Ogg, Opus or MP3; mono or stereo,\n"
    "      8000 to 384000 Hz) into OUT, two channels at the input's rate. IN or OUT may be\n"
    "      '-' for standard input or output. A mono file feeds both amp inputs.\n"
    "      --voicing lum|dar  which plug-in (default lum); --plugin PATH|NAME another binary\n"
    "      --set NAME=VALUE   a parameter, by name in any case (\"drive\", \"gain lo/hi\"), with\n"
    "                         its plain value in its own range or on/off (q19 info lists them)\n"
    "      --preset FILE      a program (.fxp) or bank (.fxb) file, applied before --set\n"
    "      --stereo           the \"Stereo\" switch on: each channel gets its own amp; without\n"
    "                         it a stereo file's right channel is not used\n"
    "      --type TYPE        output type: wav, flac, aiff, caf, w64, rf64, ogg, opus, mp3\n"
    "                         (default: OUT's extension; needed for '-')\n"
    "      --format F         pcm16, pcm24, pcm32, float or double. Default: the input's own\n"
    "                         sample format when OUT's type holds it, else float (FLAC:\n"
    "                         pcm24); Ogg, Opus and MP3 have their own\n"
    "      --no-dither        no TPDF dither on 16-bit output (on by default)\n"
    "      Integer and lossy outputs clip at full scale; float outputs keep louder samples.\n"
    "      The summary gives the peak in dBFS and how many samples went beyond full scale.\n"
    "      A WAV input's broadcast chunk (its time reference) is carried into WAV output.\n"
    "      -n, --null         render and measure only, write nothing\n"
    "      --out-dir DIR      render every IN into DIR, under its own name (the type from\n"
    "                         --type or the input's extension); -j N renders N at a time\n"
    "                         (default: one per core); any failure gives a non-zero exit\n"
    "      --plot FILE.png    a picture of this render: waveforms and spectra\n"
    "      --no-clobber       never replace an existing output (a replaced one keeps its mode)\n"
    "      --block N          block size 1 to 8192 (default 512); --double: double precision\n"
    "      -q, --quiet        nothing but errors; -v, --verbose: plug-in, rate, block size\n"
    "                         and every parameter's value on stderr\n";

const char* const kDemoHelp =
    "  q19 demo [--out DIR]\n"
    "      Synthesises a DI guitar riff and renders it through both voicings at Lo and Hi\n"
    "      gain; writes WAV files and PNG pictures into DIR (default ./demo-out).\n";

const char* const kInfoHelp =
    "  q19 info [--voicing lum|dar] [--plugin PATH]\n"
    "      What a host's plug-in scanner sees, and every parameter's exact range.\n";

const char* const kTablesHelp =
    "  q19 tables --voicing lum|dar [--plot FILE.png]\n"
    "      The voicing's four triode transfer tables as CSV, or drawn as curves.\n";

const char* const kPresetHelp =
    "  q19 preset save OUT.fxp|OUT.fxb [--chunk] [--name NAME] [--preset IN]\n"
    "                  [--voicing lum|dar] [--plugin PATH] [--set NAME=VALUE]...\n"
    "      Writes the settings as a program (.fxp) or a bank (.fxb); '-' writes to standard\n"
    "      output (--type fxp|fxb). --chunk stores the plug-in's own state (exact plain\n"
    "      values) in place of the normalised parameter list. The program is named NAME,\n"
    "      else after OUT. --preset IN converts another preset file.\n"
    "  q19 preset show FILE [--plugin PATH]\n"
    "      What a preset file holds: its form, plug-in ID, name and every value.\n";

const char* const kVersionHelp =
    "  q19 --version [--voicing lum|dar] [--plugin PATH]\n"
    "      q19's version and the plug-in's.\n";

// Printed only by the full usage, after a blank line that follows all the command help blocks.
const char* const kExitCodes =
    "exit codes:\n"
    "  0 success\n"
    "  2 bad command line (unknown command or option, missing or malformed argument)\n"
    "  3 input audio file missing, unreadable, unsupported or outside the limits\n"
    "  4 output cannot be written, or its type cannot hold the audio\n"
    "  5 plug-in binary cannot be found or loaded or is not a usable VST 2 plug-in\n"
    "  6 unknown parameter name or value outside the parameter's range\n"
    "  7 preset file unreadable, damaged or made for another plug-in\n"
    "  128+N interrupted by signal N (130 for Ctrl-C, 143 for SIGTERM)\n";

// main searches this table in order and needs an exact match with the first argument. The same
// order is used for the full usage listing. "--version" is an entry here, so it runs like a
// command and receives the remaining arguments.
const Command kCommands[] = {
    {"render", kRenderHelp, RunRender},
    {"demo", kDemoHelp, RunDemo},
    {"info", kInfoHelp, RunInfo},
    {"tables", kTablesHelp, RunTables},
    {"preset", kPresetHelp, RunPreset},
    {"panel", kPanelHelp, RunPanel},
    {"--version", kVersionHelp, RunVersion},
};

namespace {

// Writes to standard output rather than standard error, because it runs only when help was asked
// for and main then returns kExitOk.
void PrintUsage() {
  std::fputs("usage:\n", stdout);
  for (const Command& command : kCommands) std::fputs(command.help, stdout);
  std::fputs("\n", stdout);
  std::fputs(kExitCodes, stdout);
}

bool AsksForHelp(const Arguments& args) {
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Drops the program name. With no arguments at all (argc of 1) the vector is empty, and the
  // check below reports a usage error.
  Arguments args(argv + 1, argv + argc);
  try {
    // Reports through the Failure handler below with kExitUsage, so a bare "q19" exits with 2
    // rather than printing help.
    if (args.empty()) Fail(kExitUsage, "no command given (try q19 --help)");
    std::string name = args[0];
    Arguments rest(args.begin() + 1, args.end());
    // The help forms are checked before the table lookup. Without this, "help", which is not a
    // table entry, would fall through to the unknown-command error.
    if (name == "--help" || name == "-h" || name == "help") {
      PrintUsage();
      return kExitOk;
    }
    for (const Command& command : kCommands) {
      if (name != command.name) continue;
      if (AsksForHelp(rest)) {
        std::printf("usage:\n%s", command.help);
        return kExitOk;
      }
      // The command's own return value becomes the process exit status. A command that fails by
      // throwing Failure is handled by the catch below instead.
      return command.run(rest);
    }
    Fail(kExitUsage, "unknown command '" + name + "' (try q19 --help)");
  } catch (const Failure& failure) {
    // Flushes anything the command already wrote to standard output before the error line, so that
    // when both streams go to one terminal or pipe the error appears after that output.
    std::fflush(stdout);
    std::fprintf(stderr, "q19: %s\n", failure.message.c_str());
    // The Failure's code becomes the exit status, matching the numbers listed in kExitCodes.
    return failure.code;
  }
}
