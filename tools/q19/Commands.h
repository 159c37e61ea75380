#pragma once
#include <string>
#include <vector>

using Arguments = std::vector<std::string>;

int RunRender(const Arguments& args);
int RunDemo(const Arguments& args);
int RunInfo(const Arguments& args);
int RunTables(const Arguments& args);
int RunPreset(const Arguments& args);  // preset save | preset show
int RunVersion(const Arguments& args);
int RunPanel(const Arguments& args);
extern const char* const kPanelHelp;

// One entry of q19's command table: its name, what `q19 NAME --help` prints and what runs it.
struct Command {
  const char* name;
  const char* help;
  int (*run)(const Arguments& args);
};

// q19's own version, which follows the plug-in's.
constexpr const char* kQ19Version = "1.6.0";
extern const char* const kExitCodes;
