// The plug-in in a process where "libX11.so.6" is a library without Xlib's functions (the
// test runs with LD_LIBRARY_PATH naming the stub's folder): it must load, offer no editor and
// render audio as on a render server.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <string>

#include "TestHost.h"

namespace {

TEST(WithoutX11, PluginLoadsOffersNoEditorAndRenders) {
  // The loader finds the stub first: this is the situation under test, not a real libX11.
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(x11, nullptr) << "the stub is on LD_LIBRARY_PATH";
  ASSERT_NE(dlsym(x11, "zorv_stub_libx11"), nullptr) << "the stub, not the system's libX11, was found";
  ASSERT_EQ(dlsym(x11, "XOpenDisplay"), nullptr);

  for (const char* voicing : {"Lum", "Dar"}) {
    SCOPED_TRACE(voicing);
    TestHost host;
    std::string error;
    ASSERT_TRUE(host.Load(std::string(ZORV_TEST_PLUGIN_DIR) + "/ZORV_Q19_1.6_" + voicing + ".so", error))
        << error;
    ASSERT_NE(host.Create(), nullptr);
    host.Dispatch(effOpen);
    EXPECT_EQ(host.Effect()->flags, 0x1018) << "no editor flag";
    ERect* rect = nullptr;
    EXPECT_EQ(host.Dispatch(effEditGetRect, 0, 0, &rect), 0) << "no editor rectangle";
    EXPECT_EQ(rect, nullptr);
    EXPECT_EQ(host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(0x200001))), 0);
    host.Dispatch(effEditIdle);
    host.Dispatch(effEditClose);

    host.Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    host.Dispatch(effSetBlockSize, 0, 512);
    host.Dispatch(effMainsChanged, 0, 1);
    TestHost::FloatBuffers in(2, std::vector<float>(512)), out(2, std::vector<float>(512));
    for (int k = 0; k < 512; ++k) in[0][k] = in[1][k] = float(0.3 * std::sin(k * 0.05));
    host.ProcessReplacing(in, out, 512);
    double energy = 0.0;
    for (float s : out[0]) {
      ASSERT_TRUE(std::isfinite(s));
      energy += double(s) * s;
    }
    EXPECT_GT(energy, 0.0) << "audio comes out";
  }
  dlclose(x11);
}

}  // namespace
