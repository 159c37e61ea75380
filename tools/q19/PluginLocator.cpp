/*
 * Turns a --plugin value or a voicing into the path of a plug-in file. A value containing a slash
 * is returned untouched. Otherwise the name, or the voicing's default file name, is tried in each
 * folder from PluginFolders in order, and the first existing file wins. The folder list starts
 * from the running executable's own folder, read through /proc/self/exe.
 */
#include "PluginLocator.h"

#include "Failure.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace {

std::string OwnFolder() {
  char self[PATH_MAX] = {};
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  // When the link cannot be read the path falls back to "./q19", giving the folder "."; a path
  // with no slash would be returned whole, since substr runs up to npos.
  std::string path = n > 0 ? std::string(self, size_t(n)) : std::string("./q19");
  return path.substr(0, path.find_last_of('/'));
}

bool IsFile(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

}  // namespace

std::string PluginFileName(const std::string& voicing) {
  // Any voicing other than "dar" gets the Lum file.
  return std::string("ZORV_Q19_1.6_") + (voicing == "dar" ? "Dar" : "Lum") + ".so";
}

std::vector<std::string> PluginFolders(bool withCurrentFolder) {
  std::vector<std::string> folders;
  if (withCurrentFolder) folders.push_back(".");
  const std::string own = OwnFolder();  // .../bin
  // For /opt/q/bin/q19 the own folder is /opt/q/bin and above is /opt/q.
  const std::string above = own.substr(0, own.find_last_of('/'));
  folders.push_back(own);
  folders.push_back(above + "/plugins");  // build/<platform>/plugins
  folders.push_back(above + "/lib/vst");  // PREFIX/lib/vst beside PREFIX/bin
  if (const char* list = std::getenv("VST_PATH")) {
    std::string paths = list;
    // Splits on colons and skips empty pieces, so "a::b:" yields a and b. The from <= size bound
    // lets the last piece be taken even without a trailing colon.
    for (size_t from = 0; from <= paths.size();) {
      size_t colon = paths.find(':', from);
      if (colon == std::string::npos) colon = paths.size();
      if (colon > from) folders.push_back(paths.substr(from, colon - from));
      from = colon + 1;
    }
  }
  if (const char* home = std::getenv("HOME")) folders.push_back(std::string(home) + "/.vst");
  folders.push_back("/usr/lib/vst");
  folders.push_back("/usr/local/lib/vst");
  return folders;
}

std::string LocatePlugin(const std::string& pluginOption, const std::string& voicing) {
  // A path is loaded as given; the loader says what is wrong with it.
  if (pluginOption.find('/') != std::string::npos) return pluginOption;
  // The current folder is searched only when the user named the file.
  const bool named = !pluginOption.empty();
  const std::string name = named ? pluginOption : PluginFileName(voicing);
  std::string looked;
  for (const std::string& folder : PluginFolders(named)) {
    std::string candidate = folder + "/" + name;
    if (IsFile(candidate)) return candidate;
    // Kept only to list the searched folders in the failure message.
    looked += (looked.empty() ? "" : ", ") + folder;
  }
  Fail(kExitPlugin,
       name + ": plug-in not found; looked in " + looked + " (name a path with --plugin, or set VST_PATH)");
}
