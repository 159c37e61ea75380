#pragma once
#include <cstdint>
#include <string>
#include <vector>

class PluginHost;

// The plug-in's parameters as q19's users name them: by name, case-insensitively, with plain
// values in each parameter's own range, or on/off for the switches.
//
// A host sees only normalised values, which pass through single precision. The plug-in's
// state chunk carries every plain value as a double, and out-of-range values in it are
// clamped to the exact ends of each range; so q19 learns the ranges by loading extreme states
// into a scratch instance, and applies settings by editing the state. A plug-in without such
// a state gets normalised values and ranges read from its display texts.
struct HostParameter {
  int index = 0;
  std::string name;
  bool isSwitch = false;  // displays "off" at 0 and "on" at 1
  bool known = false;     // the range is known, exactly or from the display texts
  double minimum = 0.0;
  double maximum = 1.0;
};

class ParameterMap {
public:
  explicit ParameterMap(PluginHost& host);

  const std::vector<HostParameter>& Parameters() const { return mParameters; }
  bool Exact() const { return mExact; }
  // The parameter of that name (any case); throws Failure listing the valid names.
  const HostParameter& Find(const std::string& name) const;
  // The plain value of a user's text; throws Failure naming the parameter and its range.
  double PlainValue(const HostParameter& parameter, const std::string& text) const;
  // Applies "NAME=VALUE" settings to the plug-in, all in one state.
  void Apply(const std::vector<std::string>& settings);
  // Every parameter's current plain value.
  std::vector<double> PlainValues() const;
  std::string RangeText(const HostParameter& parameter) const;

  std::string ValidNames() const;

private:
  PluginHost& mHost;
  std::vector<HostParameter> mParameters;
  bool mExact = false;
};

// A state chunk of plain values: an 8-byte header, then one little-endian double per
// parameter. Reads false when the chunk has another form.
bool ReadPlainState(const std::vector<uint8_t>& chunk, size_t count, std::vector<double>& values);
void WritePlainState(std::vector<uint8_t>& chunk, const std::vector<double>& values);

// A value as it is typed: the shortest text that reads back as the same double.
std::string PlainText(double value);
