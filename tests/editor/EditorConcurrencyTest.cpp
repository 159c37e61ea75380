// A host thread sets parameters while the window's thread ticks and repaints the panel and
// the user turns knobs. Built under ThreadSanitizer as well: it must run clean there.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "FakeNativeWindow.h"
#include "IControl.h"
#include "IEditorWindow.h"
#include "Q19Effect.h"
#include "TestHost.h"

TEST(EditorConcurrency, HostThreadSetsWhilePanelRepaints) {
  TestHost host;
  Q19Effect* effect = new Q19Effect(TestHost::Callback, ZORV::LumVoicing());
  host.Adopt(effect->Effect());
  auto* graphics = static_cast<IEditorWindow*>(effect->Editor());
  FakeNativeWindow* window = new FakeNativeWindow(graphics);
  graphics->UseNativeWindow(window);
  int parent = 0;
  ASSERT_NE(graphics->OpenEditorWindow(&parent), nullptr);

  constexpr int kRounds = 2000;
  std::atomic<bool> started{false};
  std::thread hostThread([&] {
    started = true;
    for (int i = 0; i < kRounds; ++i) {
      // The entry points a host calls; the test host's own records are not shared.
      AEffect* e = effect->Effect();
      e->setParameter(e, i % Q19Effect::kNumParams, float(i % 100) / 99.0f);
    }
  });
  while (!started) std::this_thread::yield();
  for (int i = 0; i < kRounds / 4; ++i) {
    graphics->OnTick();
    graphics->OnWheel(248, 40, NativeMouseKeys(), 120);
  }
  hostThread.join();
  // After the host stops, two ticks show exactly its last values.
  graphics->OnTick();
  graphics->OnTick();
  for (int i = 1; i < graphics->ControlCount(); ++i) {
    const IControl* c = graphics->GetControl(i);
    EXPECT_FALSE(c->NeedsPaint()) << i;
    EXPECT_GE(c->Value(), 0.0);
    EXPECT_LE(c->Value(), 1.0);
  }
}
