/*
 * Turns a command's argument list into switches, valued options and positional arguments, and
 * stops with a usage failure on anything it does not know. The accessors and checks then read what
 * was collected. Short spellings are first rewritten to their long form, so the main loop only
 * ever sees "--name", "--name=value" or positional text. A valued option given without an inline
 * value takes the next argument as its value, whatever that argument looks like.
 */
#include "Options.h"

#include "Failure.h"
#include "TextAndFiles.h"

#include <cerrno>
#include <cstdlib>

namespace {

// One-letter spellings, as sox and make users type them.
const std::pair<char, const char*> kShortNames[] = {
    {'q', "quiet"}, {'v', "verbose"}, {'n', "null"}, {'j', "jobs"}, {'h', "help"}};

// "-q" gives "--quiet", "-j2" gives "--jobs=2"; anything else stays as it is.
std::string LongForm(const std::string& arg) {
  // A lone "-" and anything already starting with "--" pass through untouched. An unlisted letter
  // such as "-x" also passes through, and the constructor then rejects it.
  if (arg.size() < 2 || arg[0] != '-' || arg[1] == '-') return arg;
  for (const auto& entry : kShortNames) {
    if (arg[1] == entry.first) {
      return std::string("--") + entry.second + (arg.size() > 2 ? "=" + arg.substr(2) : "");
    }
  }
  return arg;
}

}  // namespace

Options::Options(const std::vector<std::string>& args, const std::set<std::string>& switches,
                 const std::set<std::string>& valued) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string arg = LongForm(args[i]);
    if (arg.size() >= 2 && arg[0] == '-' && arg[1] != '-') {
      Fail(kExitUsage, "unknown option '" + arg + "' (try q19 --help)");
    }
    // A bare "--" is shorter than three characters, so it is kept as a positional argument.
    if (arg.size() < 3 || arg.compare(0, 2, "--") != 0) {
      mPositional.push_back(arg);
      continue;
    }
    std::string name = arg.substr(2), value;
    size_t eq = name.find('=');
    bool inlineValue = eq != std::string::npos;
    if (inlineValue) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    }
    // A switch written with "=value" does not count as a switch. Unless the name is also valued,
    // it ends up as an unknown option.
    if (switches.count(name) && !inlineValue) {
      mValues[name].push_back("");
    } else if (valued.count(name)) {
      if (!inlineValue) {
        if (i + 1 >= args.size()) Fail(kExitUsage, "option --" + name + " needs a value");
        value = args[++i];
      }
      // Each use appends a value, so a repeated option keeps all its values in order. Value reads
      // only the last one.
      mValues[name].push_back(value);
    } else {
      Fail(kExitUsage, "unknown option '" + arg + "' (try q19 --help)");
    }
  }
}

std::string Options::Value(const std::string& name, const std::string& fallback) const {
  auto it = mValues.find(name);
  return it == mValues.end() ? fallback : it->second.back();
}

std::vector<std::string> Options::Values(const std::string& name) const {
  auto it = mValues.find(name);
  return it == mValues.end() ? std::vector<std::string>() : it->second;
}

void Options::ExpectPositional(size_t count, const std::string& what) const {
  if (mPositional.size() < count) Fail(kExitUsage, "missing " + what + " (try q19 --help)");
  if (mPositional.size() > count) {
    Fail(kExitUsage, "unexpected argument '" + mPositional[count] + "' (try q19 --help)");
  }
}

std::string Options::Voicing() const {
  std::string voicing = LowerCase(Value("voicing", "lum"));
  if (voicing != "lum" && voicing != "dar") {
    Fail(kExitUsage, "--voicing '" + Value("voicing") + "': expected lum or dar");
  }
  return voicing;
}

int Options::IntegerIn(const std::string& name, int fallback, int low, int high) const {
  if (!Has(name)) return fallback;
  std::string text = Value(name);
  char* end = nullptr;
  errno = 0;
  // errno catches overflow of long, and end catches trailing text. So "--scale 3x" and "--scale
  // 99999999999999999999" both fail, and "--scale 9" fails against a range of 1 to 8.
  long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno != 0 || v < low || v > high) {
    Fail(kExitUsage, "--" + name + " '" + text + "': expected a whole number from " + std::to_string(low) +
                         " to " + std::to_string(high));
  }
  return int(v);
}
