#pragma once
// Where this tree's plug-in binaries are, and one opened and switched on by the test host.
#include <memory>
#include <string>

#include "TestHost.h"

inline std::string PluginBinaryPath(const char* voicing) {
  return std::string(ZORV_TEST_PLUGIN_DIR) + "/ZORV_Q19_1.6_" + voicing + ZORV_TEST_PLUGIN_SUFFIX;
}

inline std::unique_ptr<TestHost> OpenPlugin(const char* voicing) {
  auto host = std::make_unique<TestHost>();
  std::string error;
  if (!host->Load(PluginBinaryPath(voicing), error) || !host->Create()) return nullptr;
  host->Dispatch(effOpen);
  host->Dispatch(effMainsChanged, 0, 1);
  return host;
}
