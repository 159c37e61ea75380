#pragma once
#include <string>
#include <vector>

// Where q19 looks for a plug-in named without a folder, in order: the current folder (for
// --plugin NAME), beside q19, the build tree's plugins/, the install layout's lib/vst/, each
// folder of VST_PATH, ~/.vst, /usr/lib/vst and /usr/local/lib/vst.
std::vector<std::string> PluginFolders(bool withCurrentFolder);

// The file to load for --plugin's value (a path when it has a slash, else a name to look
// up), or for a voicing's own binary when that value is empty. Throws Failure (kExitPlugin)
// saying where it looked.
std::string LocatePlugin(const std::string& pluginOption, const std::string& voicing);

// The voicing's file name, "ZORV_Q19_1.6_Lum.so" or "ZORV_Q19_1.6_Dar.so".
std::string PluginFileName(const std::string& voicing);
