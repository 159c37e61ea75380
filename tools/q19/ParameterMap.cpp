/*
 * Maps users' parameter names and plain values onto a loaded plug-in, preferring the plug-in's
 * plain-value state chunk over single-precision normalised parameters. The constructor learns each
 * range: exactly from a scratch instance when the chunk has the plain form, otherwise from the
 * display texts at 0 and 1. Apply checks every setting first, then writes them all either in one
 * state or as normalised values. ReadPlainState and WritePlainState are the chunk reader and
 * writer that both paths use, and PlainText prints ranges in their shortest exact form.
 */
#include "ParameterMap.h"

#include "Failure.h"
#include "PluginHost.h"
#include "TextAndFiles.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kStateMagic = 0x70666674;
constexpr size_t kStateHeader = 8;
// Far beyond any real range, so a value that reads back unchanged shows that the plug-in did not
// clamp it.
constexpr double kBeyondAnyRange = 1e300;

bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // Accepts only text that is a finite number from start to end, so "12 dB" and "inf" both fail.
  return end && *end == '\0' && std::isfinite(value);
}

uint32_t ReadLittle32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Plain ranges from a scratch instance of the same binary, so that the instance that renders
// sees nothing but its own settings. False when the plug-in keeps no plain state.
bool LearnRanges(const std::string& path, std::vector<HostParameter>& parameters) {
  // A separate instance, so the extreme states never reach the host that renders.
  PluginHost probe;
  probe.Load(path);
  probe.Open();
  std::vector<uint8_t> chunk = probe.GetChunk(true);
  std::vector<double> values, low, high;
  if (!ReadPlainState(chunk, parameters.size(), values)) return false;
  // Two passes. The first writes -1e300 into every slot and reads back the clamped lows; the
  // second does the same with +1e300 for the highs. The chunk keeps the header the probe wrote.
  for (auto* ends : {&low, &high}) {
    values.assign(parameters.size(), ends == &low ? -kBeyondAnyRange : kBeyondAnyRange);
    WritePlainState(chunk, values);
    if (!probe.SetChunk(chunk, true)) return false;
    if (!ReadPlainState(probe.GetChunk(true), parameters.size(), *ends)) return false;
  }
  for (size_t i = 0; i < parameters.size(); ++i) {
    // One parameter with no clamp, an empty or reversed range, or a non-finite end makes the whole
    // learning fail. No parameter is touched in that case, because the ranges are stored only
    // after this check.
    if (!std::isfinite(low[i]) || !std::isfinite(high[i]) || !(high[i] > low[i]) ||
        std::fabs(high[i]) >= kBeyondAnyRange || std::fabs(low[i]) >= kBeyondAnyRange) {
      return false;
    }
  }
  for (size_t i = 0; i < parameters.size(); ++i) {
    parameters[i].minimum = low[i];
    parameters[i].maximum = high[i];
    parameters[i].known = true;
  }
  return true;
}

}  // namespace

bool ReadPlainState(const std::vector<uint8_t>& chunk, size_t count, std::vector<double>& values) {
  // The size must match the count exactly: with 3 parameters the chunk is 8 + 24 = 32 bytes.
  if (chunk.size() != kStateHeader + 8 * count || ReadLittle32(chunk.data()) != kStateMagic) {
    return false;
  }
  values.resize(count);
  for (size_t i = 0; i < count; ++i) {
    uint64_t bits = 0;
    // Byte b of a value holds bits 8b to 8b+7, so the first byte of each value in the chunk is its
    // least significant.
    for (int b = 7; b >= 0; --b) bits = bits << 8 | chunk[kStateHeader + 8 * i + size_t(b)];
    std::memcpy(&values[i], &bits, 8);
  }
  return true;
}

void WritePlainState(std::vector<uint8_t>& chunk, const std::vector<double>& values) {
  chunk.resize(kStateHeader + 8 * values.size());  // the header stays as the plug-in wrote it
  for (size_t i = 0; i < values.size(); ++i) {
    uint64_t bits;
    std::memcpy(&bits, &values[i], 8);
    for (int b = 0; b < 8; ++b) chunk[kStateHeader + 8 * i + size_t(b)] = uint8_t(bits >> (8 * b));
  }
}

std::string PlainText(double v) {
  char text[64];
  // For a finite double, 17 significant digits always read back as the same value, so the loop
  // ends by then. For example, 0.1 stops after 1 digit.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    if (std::strtod(text, nullptr) == v) break;
  }
  return text;
}

ParameterMap::ParameterMap(PluginHost& host) : mHost(host) {
  for (int i = 0; i < host.ParameterCount(); ++i) {
    HostParameter p;
    p.index = i;
    p.name = host.ParameterName(i);
    p.isSwitch = host.DisplayOfNormalised(i, 0.0f) == "off" && host.DisplayOfNormalised(i, 1.0f) == "on";
    mParameters.push_back(p);
  }
  mExact = LearnRanges(host.Path(), mParameters);
  if (mExact) return;
  for (HostParameter& p : mParameters) {
    // Switches keep the default 0 to 1 here, and PlainValue returns those ends for off and on.
    if (p.isSwitch) continue;
    // If the display reads "-60" at 0 and "12" at 1, the range is -60 to 12. If either text is not
    // a bare number, the parameter falls back to 0 to 1 and its values are normalised.
    p.known = ParseNumber(mHost.DisplayOfNormalised(p.index, 0.0f), p.minimum) &&
              ParseNumber(mHost.DisplayOfNormalised(p.index, 1.0f), p.maximum) && p.maximum > p.minimum;
    if (!p.known) {
      p.minimum = 0.0;
      p.maximum = 1.0;
    }
  }
}

std::string ParameterMap::ValidNames() const {
  std::string names;
  for (const HostParameter& p : mParameters) {
    if (!names.empty()) names += ", ";
    names += "\"" + p.name + "\"";
  }
  return names;
}

std::string ParameterMap::RangeText(const HostParameter& p) const {
  if (p.isSwitch) return "off/on";
  if (!p.known) return "0 to 1 (normalised)";
  return PlainText(p.minimum) + " to " + PlainText(p.maximum);
}

const HostParameter& ParameterMap::Find(const std::string& name) const {
  std::string wanted = LowerCase(name);
  for (const HostParameter& p : mParameters) {
    // Linear search; the first parameter whose lower-cased name matches wins.
    if (LowerCase(p.name) == wanted) return p;
  }
  Fail(kExitParameter, "unknown parameter \"" + name + "\"; valid names: " + ValidNames());
}

double ParameterMap::PlainValue(const HostParameter& p, const std::string& text) const {
  std::string value = LowerCase(text);
  if (p.isSwitch) {
    // A switch returns the ends of its range, which are 0 and 1 unless exact ranges were learned.
    if (value == "on" || value == "1") return p.maximum;
    if (value == "off" || value == "0") return p.minimum;
    Fail(kExitParameter, "parameter \"" + p.name + "\": \"" + text + "\" is not on or off");
  }
  double v;
  if (!ParseNumber(text, v)) {
    Fail(kExitParameter, "parameter \"" + p.name + "\": \"" + text + "\" is not a number");
  }
  if (v < p.minimum || v > p.maximum) {
    Fail(kExitParameter, "parameter \"" + p.name + "\": " + text + " is outside its range " + RangeText(p));
  }
  return v;
}

void ParameterMap::Apply(const std::vector<std::string>& settings) {
  if (settings.empty()) return;
  // Every setting is parsed and checked before anything is sent, so one bad setting leaves the
  // plug-in as it was. A name given twice is applied in order, and the later value wins.
  std::vector<std::pair<const HostParameter*, double>> changes;
  for (const std::string& setting : settings) {
    size_t eq = setting.find('=');
    if (eq == std::string::npos || eq == 0) {
      Fail(kExitUsage, "--set \"" + setting + "\": expected NAME=VALUE");
    }
    const HostParameter& p = Find(setting.substr(0, eq));
    changes.emplace_back(&p, PlainValue(p, setting.substr(eq + 1)));
  }
  if (mExact) {
    std::vector<uint8_t> chunk = mHost.GetChunk(false);
    std::vector<double> values;
    // A chunk that no longer has the plain form falls through to the normalised values below.
    if (ReadPlainState(chunk, mParameters.size(), values)) {
      for (const auto& change : changes) values[size_t(change.first->index)] = change.second;
      WritePlainState(chunk, values);
      if (!mHost.SetChunk(chunk, false)) {
        Fail(kExitPlugin, mHost.Path() + ": the plug-in refused its own state with the settings");
      }
      return;
    }
  }
  for (const auto& change : changes) {
    const HostParameter& p = *change.first;
    // The value becomes a fraction of the range: -24 in -60 to 12 gives 36 / 72 = 0.5.
    mHost.SetParameter(p.index, float((change.second - p.minimum) / (p.maximum - p.minimum)));
  }
}

std::vector<double> ParameterMap::PlainValues() const {
  std::vector<double> values;
  if (mExact && ReadPlainState(mHost.GetChunk(false), mParameters.size(), values)) return values;
  values.clear();
  for (const HostParameter& p : mParameters) {
    // The inverse of Apply's normalisation. It is used when the ranges are not exact or the chunk
    // does not read.
    values.push_back(p.minimum + (p.maximum - p.minimum) * mHost.GetParameter(p.index));
  }
  return values;
}
