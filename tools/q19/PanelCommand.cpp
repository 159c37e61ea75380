// q19 panel: the plug-in's editor panel for a setting, as a PNG. The setting is applied to
// the plug-in binary the way a host does; the panel is drawn by the editor code of the
// plug-in class built into q19, the same code the binary runs.
#include "Commands.h"
#include "Failure.h"
#include "Options.h"
#include "PluginSession.h"
#include "TextAndFiles.h"

#include "IEditorWindow.h"
#include "IRectOps.h"
#include "MemoryBitmap.h"
#include "PngWriter.h"
#include "Q19Effect.h"

#include <cstdio>

namespace {

constexpr int kMaxScale = 8;

// Nearest-neighbour enlargement by a whole factor, so each panel pixel stays visible.
void Enlarge(const RasterBitmap& from, int scale, MemoryBitmap& to) {
  to.Resize(from.Width() * scale, from.Height() * scale);
  for (int y = 0; y < to.Height(); ++y)
    for (int x = 0; x < to.Width(); ++x)
      to.Bits()[x + y * to.RowSpan()] = PixelAt(&from, x / scale, y / scale);
}

}  // namespace

const char* const kPanelHelp =
    "  q19 panel OUT.png [--voicing lum|dar] [--plugin PATH] [--set NAME=VALUE]...\n"
    "                    [--preset FILE.fxp|FILE.fxb] [--scale N]\n"
    "      The plug-in's editor panel for those settings, drawn as the editor draws it,\n"
    "      enlarged N times (1 to 8).\n";

int RunPanel(const Arguments& args) {
  Options options(args, {}, {"voicing", "plugin", "set", "preset", "scale"});
  options.ExpectPositional(1, "OUT.png file");
  const std::string out = options.Positional()[0];
  const int scale = options.IntegerIn("scale", 1, 1, kMaxScale);
  const PluginSettings settings = SettingsFrom(options);
  std::unique_ptr<PluginHost> host = OpenPlugin(settings, 44100.0, 512);

  const ZORV::Voicing& voicing = settings.voicing == "dar" ? ZORV::DarVoicing() : ZORV::LumVoicing();
  if (host->ParameterCount() != Q19Effect::kNumParams)
    Fail(kExitPlugin,
         host->Path() + ": not a Q19 plug-in (" + std::to_string(host->ParameterCount()) + " parameters)");
  Q19Effect* effect = new Q19Effect(nullptr, voicing);
  AEffect* record = effect->Effect();
  for (int i = 0; i < Q19Effect::kNumParams; ++i) record->setParameter(record, i, host->GetParameter(i));
  auto* editor = static_cast<IEditorWindow*>(effect->Editor());
  editor->PaintRect(MakeRect(0, 0, editor->EditorWidth(), editor->EditorHeight()));
  MemoryBitmap picture;
  Enlarge(*editor->Surface(), scale, picture);
  const bool missing = editor->BitmapMissing();
  record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
  if (missing) Fail(kExitPlugin, "the panel bitmaps are missing from q19");

  const std::string temp = TemporaryPathBeside(out);
  if (!SavePng(picture, temp.c_str())) {
    std::remove(temp.c_str());
    Fail(kExitOutput, out + ": cannot be written");
  }
  MoveIntoPlace(temp, out);
  std::printf("%s: panel %d x %d\n", out.c_str(), picture.Width(), picture.Height());
  return kExitOk;
}
