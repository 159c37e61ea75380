// Our amp side by side with the leading open-source tube amp, Guitarix's GxAmplifier-X (its
// LV2 plug-ins, mono and stereo, hosted through lilv) in one process: interleaved rounds of
// 512-frame blocks at 44.1 kHz, our amp at "Gain Lo/Hi" Hi, both fed the same guitar. Also
// our one-frame blocks against our 512-frame blocks. Prints medians over the rounds and the
// ratios; ./run bench pins the process to one CPU.

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GuitarSignal.h"
#include "Q19Effect.h"

// Times our amp against a peer LV2 plug-in on identical input and prints per-sample costs.
// Material builds one looped guitar recording. Ours drives a Q19Effect directly, while Peer loads
// a plug-in through lilv, connects every port to buffers it owns and answers worker requests
// inline. Each contender keeps its own read position in the shared Material, so a round continues
// the playing instead of restarting it. main warms every contender, times interleaved rounds,
// reports medians and ratios, and frees the peers before the lilv world.
const ZORV::Voicing& BinaryVoicing() {
  return ZORV::LumVoicing();
}

namespace {

constexpr double kRate = 44100;
constexpr int kFrames = 512;
// 81920 samples: 160 blocks of 512 frames, or 81920 separate calls for the one-frame contenders.
constexpr int kSamplesPerRound = 512 * 160;  // per contender and round
constexpr int kRounds = 15;
constexpr int kRightDelay = 220;  // the right channel: the same playing 5 ms later

// The guitar both contenders play, left and right.
struct Material {
  std::vector<double> left, right;
  Material() : left(GuitarSignal(kRate, kFrames * 64)), right(left.size()) {
    const size_t n = left.size();
    // Index i reads the left sample kRightDelay earlier, wrapping around the loop: for i = 0 it
    // reads left[n - 220], so the start of the right channel comes from the end of the left one.
    for (size_t i = 0; i < n; ++i) right[i] = 0.8 * left[(i + n - kRightDelay) % n];
  }
};

// Our plug-in class, driven directly, in blocks of `block` frames.
class Ours {
public:
  // Gain Hi and the stereo switch are set before any block runs, so every timed block uses these
  // settings.
  Ours(bool stereo, int block) : mEffect(new Q19Effect(nullptr)), mBlock(block) {
    Set(Q19Effect::kGainHi, 1.0);
    Set(Q19Effect::kStereo, stereo ? 1.0 : 0.0);
    // The buffers are sized once to the block length; Run takes their data pointers each call and
    // never resizes them.
    for (auto* v : {&mIn0, &mIn1, &mOut0, &mOut1}) v->resize(block);
  }
  void Run(const Material& m, int samples) {
    // Both channels are handed over even to the mono instance, which reads only what its stereo
    // setting uses.
    double* ins[2] = {mIn0.data(), mIn1.data()};
    double* outs[2] = {mOut0.data(), mOut1.data()};
    // Block-sized steps: a sample count that is not a multiple of mBlock is rounded up to whole
    // blocks, but every count used here divides evenly.
    for (int done = 0; done < samples; done += mBlock) {
      for (int i = 0; i < mBlock; ++i) {
        mIn0[i] = m.left[mPos];
        mIn1[i] = m.right[mPos];
        // The position lasts across calls and wraps at the material's length, so each round picks
        // up where the last one stopped.
        mPos = (mPos + 1) % m.left.size();
      }
      mEffect->ProcessBlock(ins, outs, mBlock);
    }
  }
  // The first output sample of each channel gives the processing a result that main feeds into its
  // exit code.
  double Sink() const { return mOut0[0] + mOut1[0]; }

private:
  void Set(int index, double v) {
    // The value is written before the change is announced, so the handler sees the new value.
    mEffect->ParamAt(index)->mValue = v;
    mEffect->OnParameterChanged(index);
  }
  std::unique_ptr<Q19Effect> mEffect;
  int mBlock;
  size_t mPos = 0;
  std::vector<double> mIn0, mIn1, mOut0, mOut1;
};

// The URI map the peer requires.
struct UridMap {
  std::vector<std::string> uris;
  // The handle is this object's own address, so the map must stay in place, unmoved and uncopied,
  // for as long as any peer can call it.
  LV2_URID_Map map{this, &UridMap::Map};
  static LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri) {
    auto* self = static_cast<UridMap*>(handle);
    // A linear search: a URI seen before gets its old ID back, and IDs start at 1 (index plus
    // one), so zero is never returned.
    for (size_t i = 0; i < self->uris.size(); ++i)
      if (self->uris[i] == uri) return LV2_URID(i + 1);
    self->uris.push_back(uri);
    return LV2_URID(self->uris.size());
  }
};

// One instance of the peer's LV2 plug-in at its default settings, in single precision.
class Peer {
public:
  Peer(LilvWorld* world, const char* uri, UridMap& urids) {
    LilvNode* node = lilv_new_uri(world, uri);
    mPlugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node);
    lilv_node_free(node);
    // If the URI is not installed, the Peer stays without an instance and Ready reports false.
    if (!mPlugin) return;
    const LV2_URID intType = UridMap::Map(&urids, LV2_ATOM__Int);
    // The minimum and the maximum block length both point at mBlockLength, which fixes the peer at
    // 512 frames per run.
    mOptions[0] = {LV2_OPTIONS_INSTANCE, 0,       UridMap::Map(&urids, LV2_BUF_SIZE__maxBlockLength),
                   sizeof(int32_t),      intType, &mBlockLength};
    mOptions[1] = {LV2_OPTIONS_INSTANCE, 0,       UridMap::Map(&urids, LV2_BUF_SIZE__minBlockLength),
                   sizeof(int32_t),      intType, &mBlockLength};
    // These feature structs live only for this call; the data they point to (the map, mSchedule
    // and mOptions) outlives the instance.
    LV2_Feature mapFeature = {LV2_URID__map, &urids.map};
    LV2_Feature scheduleFeature = {LV2_WORKER__schedule, &mSchedule};
    LV2_Feature optionsFeature = {LV2_OPTIONS__options, mOptions};
    const LV2_Feature* features[] = {&mapFeature, &scheduleFeature, &optionsFeature, nullptr};
    mInstance = lilv_plugin_instantiate(mPlugin, kRate, features);
    if (!mInstance) return;
    // A plug-in without a worker interface leaves mWorker null, which Schedule then refuses.
    mWorker = static_cast<const LV2_Worker_Interface*>(
        lilv_instance_get_extension_data(mInstance, LV2_WORKER__interface));

    const uint32_t ports = lilv_plugin_get_num_ports(mPlugin);
    std::vector<float> mins(ports), maxs(ports), defaults(ports);
    lilv_plugin_get_port_ranges_float(mPlugin, mins.data(), maxs.data(), defaults.data());
    LilvNode* audio = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* control = lilv_new_uri(world, LV2_CORE__ControlPort);
    LilvNode* atom = lilv_new_uri(world, LV2_ATOM__AtomPort);
    LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
    mControls.resize(ports, 0.0f);
    mAtoms.resize(ports);
    const LV2_URID sequence = UridMap::Map(&urids, LV2_ATOM__Sequence);
    for (uint32_t i = 0; i < ports; ++i) {
      const LilvPort* port = lilv_plugin_get_port_by_index(mPlugin, i);
      const bool in = lilv_port_is_a(mPlugin, port, input);
      if (lilv_port_is_a(mPlugin, port, audio)) {
        // Audio ports are taken in port order: the first input goes to mIn[0] and the second to
        // mIn[1]. The counters keep counting any further ports, which modulo 2 reuse the first two
        // buffers.
        std::vector<float>& buffer = in ? mIn[mInCount++ % 2] : mOut[mOutCount++ % 2];
        buffer.assign(kFrames, 0.0f);
        lilv_instance_connect_port(mInstance, i, buffer.data());
      } else if (lilv_port_is_a(mPlugin, port, control)) {
        // A port without a default reads as NaN, so it starts at zero.
        mControls[i] = std::isnan(defaults[i]) ? 0.0f : defaults[i];
        lilv_instance_connect_port(mInstance, i, &mControls[i]);
      } else if (lilv_port_is_a(mPlugin, port, atom)) {
        // 512 words of 8 bytes give a 4096-byte, 8-byte-aligned buffer.
        mAtoms[i].assign(4096 / 8, 0);
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(mAtoms[i].data());
        seq->atom.type = sequence;
        // An input sequence holds only its body header, which makes it empty; an output sequence
        // offers all the space after the atom header.
        seq->atom.size = in ? sizeof(LV2_Atom_Sequence_Body) : 4096 - sizeof(LV2_Atom);
        lilv_instance_connect_port(mInstance, i, seq);
      } else {
        // Any port of another kind is explicitly left unconnected.
        lilv_instance_connect_port(mInstance, i, nullptr);
      }
    }
    for (LilvNode* n : {audio, control, atom, input}) lilv_node_free(n);
    lilv_instance_activate(mInstance);
  }
  ~Peer() {
    if (mInstance) {
      lilv_instance_deactivate(mInstance);
      lilv_instance_free(mInstance);
    }
  }
  // Usable only when instantiated with at least one audio input and one output.
  bool Ready() const { return mInstance && mInCount >= 1 && mOutCount >= 1; }
  int Channels() const { return std::min(mInCount, mOutCount); }
  void Run(const Material& m, int samples) {
    for (int done = 0; done < samples; done += kFrames) {
      for (int i = 0; i < kFrames; ++i) {
        mIn[0][i] = float(m.left[mPos]);
        // The second input is fed only when the plug-in has one, so the mono peer sees only the
        // left channel.
        if (mInCount > 1) mIn[1][i] = float(m.right[mPos]);
        mPos = (mPos + 1) % m.left.size();
      }
      // The run size always equals the fixed block length announced in the options.
      lilv_instance_run(mInstance, kFrames);
    }
  }
  double Sink() const { return mOut[0][0]; }
  // How far the output is from a copy of the input: a bypassed plug-in would measure nothing.
  double Changed() const {
    double d = 0;
    // Measured over the most recent block only, as the largest absolute sample difference.
    for (int i = 0; i < kFrames; ++i) d = std::fmax(d, std::fabs(mOut[0][i] - mIn[0][i]));
    return d;
  }

private:
  // The peer hands slow work (model switches) to a worker thread; here it runs at once.
  static LV2_Worker_Status Schedule(LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data) {
    auto* self = static_cast<Peer*>(handle);
    // Work runs at once on the calling thread, inside the plug-in's own run call.
    if (!self->mWorker || !self->mWorker->work) return LV2_WORKER_ERR_UNKNOWN;
    return self->mWorker->work(lilv_instance_get_handle(self->mInstance), &Peer::Respond, self, size, data);
  }
  static LV2_Worker_Status Respond(LV2_Worker_Respond_Handle handle, uint32_t size, const void* data) {
    auto* self = static_cast<Peer*>(handle);
    // mWorker is non-null here, because Respond is handed out only by Schedule after its check.
    if (self->mWorker->work_response)
      return self->mWorker->work_response(lilv_instance_get_handle(self->mInstance), size, data);
    return LV2_WORKER_SUCCESS;
  }

  // The handle is this object's address; the peers live on the heap, so that address does not
  // move.
  LV2_Worker_Schedule mSchedule{this, &Peer::Schedule};
  int32_t mBlockLength = kFrames;
  // Zero-initialized, so the third entry is the all-zero end of the list.
  LV2_Options_Option mOptions[3] = {};  // block lengths, then the terminating zero entry
  const LV2_Worker_Interface* mWorker = nullptr;
  const LilvPlugin* mPlugin = nullptr;
  LilvInstance* mInstance = nullptr;
  std::vector<float> mControls;
  std::vector<std::vector<uint64_t>> mAtoms;  // 8-byte aligned atom buffers
  std::vector<float> mIn[2], mOut[2];
  int mInCount = 0, mOutCount = 0;
  size_t mPos = 0;
};

struct Contender {
  const char* name;
  std::function<void(int)> run;  // processes that many frames
  std::vector<double> nsPerSample;
};

// Takes the element at index size/2: the middle one for the 15 rounds, the upper middle for an
// even count, and 0 for no values.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main() {
  const Material material;
  // Four instances, so block size and channel mode vary one at a time.
  Ours mono(false, kFrames), stereo(true, kFrames), mono1(false, 1), stereo1(true, 1);

  LilvWorld* world = lilv_world_new();
  // Scans the installed LV2 bundles, which lilv_world_get_all_plugins then searches.
  lilv_world_load_all(world);
  UridMap urids;
  // freed before the world that loaded them
  auto peerMonoOwner =
      std::make_unique<Peer>(world, "http://guitarix.sourceforge.net/plugins/gx_amp#GUITARIX", urids);
  auto peerStereoOwner = std::make_unique<Peer>(
      world, "http://guitarix.sourceforge.net/plugins/gx_amp_stereo#GUITARIX_ST", urids);
  Peer& peerMono = *peerMonoOwner;
  Peer& peerStereo = *peerStereoOwner;

  std::vector<Contender> c = {
      {"ours mono", [&](int n) { mono.Run(material, n); }, {}},
      {"ours stereo", [&](int n) { stereo.Run(material, n); }, {}},
      {"ours mono, 1-frame blocks", [&](int n) { mono1.Run(material, n); }, {}},
      {"ours stereo, 1-frame blocks", [&](int n) { stereo1.Run(material, n); }, {}},
  };
  // The stereo peer must have two audio channels on each side. Otherwise neither peer is timed, c
  // keeps four entries, and the peer indices 4 and 5 are read only under havePeer.
  const bool havePeer = peerMono.Ready() && peerStereo.Ready() && peerStereo.Channels() == 2;
  if (havePeer) {
    c.push_back({"GxAmplifier-X mono", [&](int n) { peerMono.Run(material, n); }, {}});
    c.push_back({"GxAmplifier-Stereo-X", [&](int n) { peerStereo.Run(material, n); }, {}});
  } else {
    std::printf("GxAmplifier-X not found (Debian package guitarix-lv2): measuring ours only\n");
  }

  double sink = 0;
  // Each contender first processes 20480 samples untimed.
  for (Contender& k : c) k.run(kSamplesPerRound / 4);  // warm caches and branch predictors
  // Every round runs each contender once, so slow drifts of the machine spread over all contenders
  // instead of landing on one.
  for (int round = 0; round < kRounds; ++round)
    for (Contender& k : c) {
      const auto start = std::chrono::steady_clock::now();
      k.run(kSamplesPerRound);
      const double ns =
          std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
      // For example, 819200 ns for the round gives 10 ns per sample.
      k.nsPerSample.push_back(ns / kSamplesPerRound);
    }
  sink += mono.Sink() + stereo.Sink() + mono1.Sink() + stereo1.Sink();

  std::printf("\n%-30s %14s   (median of %d interleaved rounds, 44.1 kHz, Hi)\n", "", "ns per sample",
              kRounds);
  for (const Contender& k : c) std::printf("%-30s %14.1f\n", k.name, Median(k.nsPerSample));
  // The 512-frame medians are the denominators: a one-frame median of 30 ns against 10 ns prints
  // 3.00.
  const double m = Median(c[0].nsPerSample), s = Median(c[1].nsPerSample);
  std::printf("%-30s %14.2f\n", "1-frame / 512 blocks, mono", Median(c[2].nsPerSample) / m);
  std::printf("%-30s %14.2f\n", "1-frame / 512 blocks, stereo", Median(c[3].nsPerSample) / s);
  if (havePeer) {
    sink += peerMono.Sink() + peerStereo.Sink();
    std::printf("%-30s %14.2f   (above 1: ours is faster)\n", "peer / ours, mono",
                Median(c[4].nsPerSample) / m);
    std::printf("%-30s %14.2f\n", "peer / ours, stereo", Median(c[5].nsPerSample) / s);
    std::printf("%-30s %14.3g   (the peer is not bypassed)\n", "peer output - input, peak",
                peerMono.Changed());
  }
  // The plug-in objects come from the world, so both peers go first.
  peerMonoOwner.reset();
  peerStereoOwner.reset();
  lilv_world_free(world);
  // Comparing the sum makes every output observable, so the processing cannot be optimized away;
  // the exit code is 0 unless the sum equals that exact value.
  return sink == 12345.678 ? 1 : 0;
}
