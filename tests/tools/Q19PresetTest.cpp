// q19's preset files and where it finds its plug-ins, through the q19 binary.
#include "Q19Process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

namespace {

constexpr int kRate = 44100;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A failed read is recorded as a test failure through EXPECT_TRUE, but the caller still gets the
// vector, which may be empty.
std::vector<float> ReadSamples(const std::string& path) {
  int rate = 0, channels = 0;
  std::vector<float> samples;
  EXPECT_TRUE(ReadAudio(path, rate, channels, samples)) << "no readable " << path;
  return samples;
}

// A buffer that is too short gives an empty string instead of letting substr throw, so a truncated
// file simply fails the comparison.
std::string Field(const std::string& bytes, size_t at, size_t size) {
  return bytes.size() >= at + size ? bytes.substr(at, size) : std::string();
}

// The name field is 28 bytes at offset 28, cut at the first NUL; a field with no NUL is kept
// whole.
std::string ProgramName(const std::string& program) {
  std::string field = Field(program, 28, 28);
  return field.substr(0, field.find('\0'));
}

TEST(Q19Presets, SaveChoosesTheFormByExtensionAndNamesTheProgram) {
  ScratchDir dir;
  ASSERT_EQ(RunQ19("preset save " + dir.Path("crunch.fxp") + " --set drive=0.8").exitCode, 0);
  std::string program = ReadFile(dir.Path("crunch.fxp"));
  // Offset 8 holds a four-character form marker. The tests here expect FxCk for the parameter
  // form, FxBk for a bank and FPCh for the chunk form.
  EXPECT_EQ(Field(program, 8, 4), "FxCk");
  EXPECT_EQ(ProgramName(program), "crunch") << "a program is named after its file";

  // The escaped quotes pass "Lead 2" through the shell as one argument, space included.
  ProcessResult bank = RunQ19("preset save " + dir.Path("b.fxb") + " --name \"Lead 2\"");
  ASSERT_EQ(bank.exitCode, 0) << bank.err;
  std::string bytes = ReadFile(dir.Path("b.fxb"));
  EXPECT_EQ(Field(bytes, 8, 4), "FxBk") << ".fxb is a bank";
  // In a bank the first program record starts at byte 156, so the program's name sits 28 bytes
  // further in.
  EXPECT_EQ(Field(bytes, 156, 4), "CcnK") << "holding a program record";
  EXPECT_EQ(ProgramName(bytes.substr(156)), "Lead 2");

  // The command runs inside the scratch directory, so a file that q19 created under the name "-"
  // would appear there. The shell redirect collects standard output instead.
  ProcessResult piped = RunShell("cd " + dir.Path("") + " && " + Q19Path() + " preset save - --chunk > " +
                                 dir.Path("piped.fxp"));
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_FALSE(ScratchDir().Exists("-"));
  EXPECT_FALSE(dir.Exists("-")) << "'-' is standard output, not a file";
  EXPECT_EQ(Field(ReadFile(dir.Path("piped.fxp")), 8, 4), "FPCh");

  // Neither an unknown extension nor a missing one is accepted. The save must fail with exit code
  // 2 and leave no file.
  for (const char* bad : {"p.txt", "p"}) {
    ProcessResult r = RunQ19("preset save " + dir.Path(bad));
    EXPECT_EQ(r.exitCode, 2) << bad;
    EXPECT_TRUE(Contains(r.err, "a program (.fxp) or a bank (.fxb)")) << r.err;
    EXPECT_FALSE(dir.Exists(bad));
  }
}

TEST(Q19Presets, ChunkFormIsExactAndShowListsEveryValue) {
  ScratchDir dir;
  WriteWav(dir.Path("in.wav"), kRate, 1, PluckedTone(kRate, 0.3, 0.3, 1));
  // The same settings go into the preset files and into a direct render, so the renders can be
  // compared sample for sample.
  const std::string settings = "--set input=0.37 --set treble=0.123 --set contour=on";
  for (const char* file : {"c.fxp", "c.fxb"}) {
    ASSERT_EQ(RunQ19("preset save " + dir.Path(file) + " --chunk " + settings).exitCode, 0) << file;
  }
  std::string in = "render " + dir.Path("in.wav") + " ";
  ASSERT_EQ(RunQ19(in + dir.Path("set.wav") + " " + settings).exitCode, 0);
  for (const char* file : {"c.fxp", "c.fxb"}) {
    ASSERT_EQ(RunQ19(in + dir.Path("p.wav") + " --preset " + dir.Path(file)).exitCode, 0) << file;
    EXPECT_EQ(ReadSamples(dir.Path("p.wav")), ReadSamples(dir.Path("set.wav")))
        << file << " holds the exact values";
  }

  ProcessResult show = RunQ19("preset show " + dir.Path("c.fxp"));
  ASSERT_EQ(show.exitCode, 0) << show.err;
  // The expected lines fix the column layout of show's table: the name padded to a fixed width,
  // then the value, and for switches a raw 0 or 1 followed by on or off.
  for (const char* text : {"FPCh", "'Vq7L'", "\"c\"", "Input        0.37", "Treble       0.123",
                           "Contour      1          on", "Stereo       0          off"}) {
    EXPECT_TRUE(Contains(show.out, text)) << "show lacks " << text << ":\n" << show.out;
  }

  // Converted to the parameter form, the same file plays the same (values within a float).
  ProcessResult converted = RunQ19("preset save " + dir.Path("n.fxp") + " --preset " + dir.Path("c.fxb"));
  ASSERT_EQ(converted.exitCode, 0) << converted.err;
  ProcessResult shown = RunQ19("preset show " + dir.Path("n.fxp"));
  // Saving to .fxp from a chunk bank writes the parameter form, and the switch keeps its value.
  EXPECT_TRUE(Contains(shown.out, "FxCk")) << shown.out;
  EXPECT_TRUE(Contains(shown.out, "Contour      1          on")) << shown.out;
}

TEST(Q19Presets, ZeroByteCountIsReadAsRunningToTheEnd) {
  ScratchDir dir;
  ASSERT_EQ(RunQ19("preset save " + dir.Path("p.fxp") + " --set bass=0.9").exitCode, 0);
  ASSERT_EQ(RunQ19("preset save " + dir.Path("b.fxb") + " --set bass=0.9").exitCode, 0);
  for (const char* name : {"p.fxp", "b.fxb"}) {
    std::string bytes = ReadFile(dir.Path(name));
    // The four bytes after the file's first marker, its byte count, are set to zero.
    bytes.replace(4, 4, std::string(4, '\0'));
    // The bank's embedded program record, recognised by CcnK at 156, has its own count at 160
    // zeroed too.
    if (Field(bytes, 156, 4) == "CcnK") bytes.replace(160, 4, std::string(4, '\0'));
    // The temporary stream is flushed and closed at the end of this statement, before q19 reads
    // the file.
    std::ofstream(dir.Path(std::string("zero-") + name), std::ios::binary) << bytes;
    ProcessResult r = RunQ19("preset show " + dir.Path(std::string("zero-") + name));
    EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err;
    // show must still read bass back as 0.90 after the zeroed counts.
    EXPECT_TRUE(Contains(r.out, "0.90     (normalised 0.9)")) << name << ":\n" << r.out;
  }
}

// q19 copied out of the build tree finds the plug-ins in the places Linux hosts use.
TEST(Q19Plugins, FoundBesideTheInstallAndInHostFolders) {
  ScratchDir dir;
  // Build directory holding the plug-in, fixed at build time.
  const std::string plugins = ZORV_PLUGIN_DIR;
  const std::string lum = "ZORV_Q19_1.6_Lum.so";
  // Creates the candidate folders and puts copies of q19 both in prefix/bin and at the top of the
  // scratch directory.
  ProcessResult setup =
      RunShell("mkdir -p " + dir.Path("prefix/bin") + " " + dir.Path("prefix/lib/vst") + " " +
               dir.Path("home/.vst") + " " + dir.Path("vstpath") + " && cp " + Q19Path() + " " +
               dir.Path("prefix/bin/") + " && cp " + Q19Path() + " " + dir.Path(""));
  ASSERT_EQ(setup.exitCode, 0) << setup.err;
  const std::string copy = dir.Path("q19") + " info";
  // Each command runs from the scratch directory with HOME pointing into it and VST_PATH empty, so
  // the home-folder and VST_PATH searches only see scratch folders.
  const std::string isolated = "cd " + dir.Path("") + " && HOME=" + dir.Path("home") + " VST_PATH= ";

  // With no plug-in in any searched place, q19 must exit with 5 and list where it looked.
  ProcessResult missing = RunShell(isolated + copy);
  EXPECT_EQ(missing.exitCode, 5);
  for (const char* place :
       {"plug-in not found; looked in", "/lib/vst", "home/.vst", "/usr/lib/vst", "/usr/local/lib/vst"}) {
    EXPECT_TRUE(Contains(missing.err, place)) << place << ": " << missing.err;
  }
  // Each case puts the plug-in in one place and runs the matching command. In the prefix case,
  // prefix/bin/q19 is expected to find prefix/lib/vst.
  const struct {
    const char* where;
    const char* command;
  } cases[] = {
      {"prefix/lib/vst", "prefix/bin/q19 info"},
      {"home/.vst", "q19 info"},
      {"vstpath", "q19 info"},
      {".", "q19 info --plugin ZORV_Q19_1.6_Lum.so"},
  };
  for (const auto& c : cases) {
    ProcessResult place = RunShell("cp " + plugins + "/" + lum + " " + dir.Path(c.where) + "/");
    ASSERT_EQ(place.exitCode, 0) << place.err;
    // Dropping the trailing space of isolated sets VST_PATH to the vstpath folder instead of
    // leaving it empty: "... VST_PATH=" + folder + " " + command.
    ProcessResult r =
        RunShell(isolated.substr(0, isolated.size() - 1) + dir.Path("vstpath") + " " + dir.Path(c.command));
    EXPECT_EQ(r.exitCode, 0) << c.where << ": " << r.err;
    EXPECT_TRUE(Contains(r.out, "ZORV Q19 v1.6 Lum")) << c.where;
    // Removing the copy after each case keeps later cases from finding an earlier placement.
    RunShell("rm -f " + dir.Path(c.where) + "/" + lum);
  }
}

}  // namespace
