// The trainer: reads TrainingRecords (training_data.h), trains the network of
// src/nnue/architecture.h in floating point (float_network.h) on every core, writes it with
// the engine's quantisation and checks that the engine's integer output on a sample of
// positions equals the quantised forward pass (network_export.h).
//
//   quorvik_train --out FILE [--epochs N] [--threads N] [--seed N] [--lr RATE] [--lr-end RATE]
//                 [--lr-drop PASS]... [--lr-drop-factor F] [--score-weight W]
//                 [--score-weight-end W] [--progress SECONDS] [--max-batches N] DATA...
//
// The learning rate falls by a cosine from --lr to --lr-end over all the passes, or, with
// --lr-drop, stays at --lr and is multiplied by --lr-drop-factor after each pass named.
// The target's share of the search score goes from --score-weight in the first pass to
// --score-weight-end in the last, in equal steps (the rest is the game's result).
// --max-batches ends each pass after that many batches (a smoke run for the tests).
// Exit status 0 when the network was written and the check passed.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "float_network.h"
#include "network_export.h"
#include "nnue/network.h"
#include "uci/engine_setup.h"
#include "training_data.h"

namespace {

// Every training choice in one place, with its reason:
// - SCORE_WEIGHT_DEFAULT: the target is this much the search score's win probability and
//   the rest the game's result. Scores at a few thousand nodes are noisy but local;
//   results are exact but far from the position; mostly score, some result, is the usual
//   blend.
// - BATCH: large enough that one batch keeps every thread busy on its share and that the
//   first layer's gradients are dense anyway, small enough for a few thousand steps a pass.
// - Adam with the rate falling by a cosine from LR_START_DEFAULT to LR_END_DEFAULT over all
//   the passes: the standard optimiser of such networks; the slow end settles the weights
//   before quantisation. A long run may instead hold the rate and drop it tenfold late
//   (LR_DROP_FACTOR_DEFAULT), which lets many passes at the full rate explore first.
// - PROGRESS_SECONDS_DEFAULT: a pass over sixty million positions takes minutes; a line
//   this often within it shows the speed and the time left.
// - EPOCHS_DEFAULT: passes over the data; with some twenty million positions the
//   validation loss stops falling about there.
// - VALIDATION_EVERY: one record in this many is held out to watch for overfitting, in
//   VALIDATION_BLOCKS runs of consecutive records. A shard holds its games whole and in
//   order, so a run of a set of millions of positions is dozens to hundreds of whole games,
//   and the validation loss is that of games the network has not seen. Held out one record
//   at a time, every held position had its neighbours a ply away in the training set, and
//   the loss rewarded learning the games by heart: wider and bucketed networks showed a
//   lower loss there and lost their matches.
// - Clipping: first-layer weights and biases stay within +-1.98 so that no accumulator of
//   32 men can leave int16 after quantisation by NNUE_QA; output weights within what
//   int16 holds after quantisation by NNUE_QB.
constexpr double SCORE_WEIGHT_DEFAULT = 0.75;
constexpr int BATCH = 16384;
constexpr double LR_START_DEFAULT = 0.001;
constexpr double LR_END_DEFAULT = 0.00001;
constexpr double LR_DROP_FACTOR_DEFAULT = 0.1;
constexpr double PROGRESS_SECONDS_DEFAULT = 30;
constexpr double ADAM_BETA1 = 0.9;
constexpr double ADAM_BETA2 = 0.999;
constexpr double ADAM_EPSILON = 1e-8;
constexpr int EPOCHS_DEFAULT = 24;
constexpr int VALIDATION_EVERY = 100;
constexpr int VALIDATION_BLOCKS = 64;
constexpr float FT_CLIP = 1.98f;
constexpr float OUT_CLIP = 32767.0f / NNUE_QB;
constexpr int EXPORT_CHECK_POSITIONS = 4096;

constexpr int H = NNUE_HIDDEN;

// The learning rate and the target's blend for each step of the run.
struct Schedule {
  double lr_start = LR_START_DEFAULT, lr_end = LR_END_DEFAULT;
  std::vector<int> drops;  // passes after which the rate is multiplied by drop_factor
  double drop_factor = LR_DROP_FACTOR_DEFAULT;
  double score_weight = SCORE_WEIGHT_DEFAULT, score_weight_end = -1;  // -1: the same all along
};

// progress: steps done over all steps; epoch: the pass under way, from 1.
double learning_rate(const Schedule& sc, double progress, int epoch) {
  if (sc.drops.empty()) return sc.lr_end + 0.5 * (sc.lr_start - sc.lr_end) * (1 + std::cos(3.14159265358979323846 * progress));
  double lr = sc.lr_start;
  for (int d : sc.drops)
    if (epoch > d) lr *= sc.drop_factor;
  return lr;
}

double score_weight(const Schedule& sc, int epoch, int epochs) {
  if (sc.score_weight_end < 0 || epochs <= 1) return sc.score_weight;
  return sc.score_weight + (sc.score_weight_end - sc.score_weight) * (epoch - 1) / (epochs - 1);
}

// Runs f(t) on threads 0..n-1 and waits for them.
template <typename F>
void parallel(int n, F f) {
  std::vector<std::thread> pool;
  for (int t = 1; t < n; ++t) pool.emplace_back(f, t);
  f(0);
  for (auto& th : pool) th.join();
}

struct Trainer {
  Params p, m, v;
  std::vector<Params> grads;
  int threads = 1;
  long step = 0;
  double weight = SCORE_WEIGHT_DEFAULT;  // the target's share of the score in this pass
};

// One optimiser step over the samples of order[first, first + count).
double train_batch(Trainer& tr, const std::vector<TrainingRecord>& data, const std::vector<uint32_t>& order,
                   size_t first, size_t count, double lr) {
  std::vector<double> loss(static_cast<size_t>(tr.threads), 0.0);
  parallel(tr.threads, [&](int t) {
    Params& g = tr.grads[static_cast<size_t>(t)];
    std::fill(g.ft_w.begin(), g.ft_w.end(), 0.0f);
    std::fill(g.ft_b.begin(), g.ft_b.end(), 0.0f);
    std::fill(g.out_w.begin(), g.out_w.end(), 0.0f);
    std::fill(g.out_b.begin(), g.out_b.end(), 0.0f);
    std::vector<float> acc(2 * H), delta(2 * H);
    Sample s;
    for (size_t i = first + static_cast<size_t>(t); i < first + count; i += static_cast<size_t>(tr.threads)) {
      decode(data[order[i]], tr.weight, s);
      loss[static_cast<size_t>(t)] += backward(tr.p, s, acc.data(), delta.data(), g);
    }
  });
  ++tr.step;
  const double bias1 = 1 - std::pow(ADAM_BETA1, static_cast<double>(tr.step));
  const double bias2 = 1 - std::pow(ADAM_BETA2, static_cast<double>(tr.step));
  const float scale = 1.0f / static_cast<float>(count);
  // Each thread updates its own slice of every parameter array.
  parallel(tr.threads, [&](int t) {
    auto slice = [&](size_t n, size_t& b, size_t& e) {
      b = n * static_cast<size_t>(t) / static_cast<size_t>(tr.threads);
      e = n * static_cast<size_t>(t + 1) / static_cast<size_t>(tr.threads);
    };
    size_t b, e;
    auto run = [&](std::vector<float> Params::*field, float clip) {
      const size_t n = (tr.p.*field).size();
      slice(n, b, e);
      // The per-thread gradients of this field, gathered once per call.
      std::vector<float> sum(e - b, 0.0f);
      for (int k = 0; k < tr.threads; ++k) {
        const std::vector<float>& gk = tr.grads[static_cast<size_t>(k)].*field;
        for (size_t i = b; i < e; ++i) sum[i - b] += gk[i];
      }
      std::vector<float>& w = tr.p.*field;
      std::vector<float>& mm = tr.m.*field;
      std::vector<float>& vv = tr.v.*field;
      for (size_t i = b; i < e; ++i) {
        const float gr = sum[i - b] * scale;
        mm[i] = static_cast<float>(ADAM_BETA1 * mm[i] + (1 - ADAM_BETA1) * gr);
        vv[i] = static_cast<float>(ADAM_BETA2 * vv[i] + (1 - ADAM_BETA2) * gr * gr);
        const double stepv = lr * (mm[i] / bias1) / (std::sqrt(vv[i] / bias2) + ADAM_EPSILON);
        w[i] = std::clamp(static_cast<float>(w[i] - stepv), -clip, clip);
      }
    };
    run(&Params::ft_w, FT_CLIP);
    run(&Params::ft_b, FT_CLIP);
    run(&Params::out_w, OUT_CLIP);
    run(&Params::out_b, 1e9f);
  });
  double total = 0;
  for (double l : loss) total += l;
  return total;
}

double validation_loss(const Trainer& tr, const std::vector<TrainingRecord>& data, const std::vector<uint32_t>& held) {
  std::vector<double> loss(static_cast<size_t>(tr.threads), 0.0);
  parallel(tr.threads, [&](int t) {
    std::vector<float> acc(2 * H);
    Sample s;
    for (size_t i = static_cast<size_t>(t); i < held.size(); i += static_cast<size_t>(tr.threads)) {
      decode(data[held[i]], tr.weight, s);
      const double pred = sigmoid(forward(tr.p, s, acc.data()) * NNUE_SCALE / SIGMOID_SCALE);
      loss[static_cast<size_t>(t)] += (pred - s.target) * (pred - s.target);
    }
  });
  double total = 0;
  for (double l : loss) total += l;
  return held.empty() ? 0.0 : total / static_cast<double>(held.size());
}

int usage(FILE* to = stderr) {
  std::fprintf(to,
               "usage: quorvik_train --out FILE [--epochs N] [--threads N] [--seed N] [--lr RATE] [--lr-end RATE]\n"
               "                     [--lr-drop PASS]... [--lr-drop-factor F] [--score-weight W]\n"
               "                     [--score-weight-end W] [--progress SECONDS] [--max-batches N] DATA...\n");
  return to == stderr ? 2 : 0;
}

// A number that is all of the text and within [lo, hi]; else the option is named.
bool number_arg(const char* option, const char* text, double lo, double hi, double& v) {
  char* end = nullptr;
  v = std::strtod(text, &end);
  if (end != text && *end == '\0' && v >= lo && v <= hi) return true;
  std::fprintf(stderr, "train: %s %s: not a number from %g to %g\n", option, text, lo, hi);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  int epochs = EPOCHS_DEFAULT;
  int threads = static_cast<int>(std::thread::hardware_concurrency());
  uint64_t seed = 1;
  long max_batches = 0;
  double progress_seconds = PROGRESS_SECONDS_DEFAULT;
  Schedule sc;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") return usage(stdout);
    if (a.rfind("--", 0) != 0) {
      inputs.push_back(a);
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "train: %s needs a value\n", a.c_str());
      return usage();
    }
    const char* v = argv[++i];
    double x = 0;
    bool ok = true;
    if (a == "--out")
      out = v;
    else if (a == "--epochs" && (ok = number_arg("--epochs", v, 1, 100000, x)))
      epochs = static_cast<int>(x);
    else if (a == "--threads" && (ok = number_arg("--threads", v, 1, 4096, x)))
      threads = static_cast<int>(x);
    else if (a == "--seed" && (ok = number_arg("--seed", v, 0, 9e15, x)))
      seed = static_cast<uint64_t>(x);
    else if (a == "--max-batches" && (ok = number_arg("--max-batches", v, 1, 1e12, x)))
      max_batches = static_cast<long>(x);
    else if (a == "--lr" && (ok = number_arg("--lr", v, 1e-9, 1, x)))
      sc.lr_start = x;
    else if (a == "--lr-end" && (ok = number_arg("--lr-end", v, 0, 1, x)))
      sc.lr_end = x;
    else if (a == "--lr-drop" && (ok = number_arg("--lr-drop", v, 1, 100000, x)))
      sc.drops.push_back(static_cast<int>(x));
    else if (a == "--lr-drop-factor" && (ok = number_arg("--lr-drop-factor", v, 1e-6, 1, x)))
      sc.drop_factor = x;
    else if (a == "--score-weight" && (ok = number_arg("--score-weight", v, 0, 1, x)))
      sc.score_weight = x;
    else if (a == "--score-weight-end" && (ok = number_arg("--score-weight-end", v, 0, 1, x)))
      sc.score_weight_end = x;
    else if (a == "--progress" && (ok = number_arg("--progress", v, 0, 1e6, x)))
      progress_seconds = x;
    else if (ok) {
      std::fprintf(stderr, "train: unknown option %s\n", a.c_str());
      return usage();
    }
    if (!ok) return 2;
  }
  if (out.empty() || inputs.empty()) return usage();

  engine_setup();
  std::vector<TrainingRecord> data;
  for (const std::string& path : inputs)
    if (!read_records(path, data)) {
      std::fprintf(stderr, "train: cannot read %s\n", path.c_str());
      return 1;
    }
  std::vector<uint32_t> train_ids, held;
  // A small set has runs of one record: it has too few games to spare whole ones.
  const size_t run = std::max<size_t>(1, data.size() / (size_t(VALIDATION_EVERY) * VALIDATION_BLOCKS));
  for (size_t i = 0; i < data.size(); ++i)
    (i / run % VALIDATION_EVERY == VALIDATION_EVERY - 1 ? held : train_ids).push_back(static_cast<uint32_t>(i));
  if (train_ids.empty()) {
    std::fprintf(stderr, "train: no positions\n");
    return 1;
  }
  std::fprintf(stderr, "train: %zu positions (%zu held out), %d passes, %d threads, %d hidden neurons a side\n",
               data.size(), held.size(), epochs, threads, H);
  std::string drops;
  for (int d : sc.drops) drops += (drops.empty() ? "" : ",") + std::to_string(d);
  if (sc.drops.empty())
    std::fprintf(stderr, "train: learning rate %g falling by a cosine to %g", sc.lr_start, sc.lr_end);
  else
    std::fprintf(stderr, "train: learning rate %g, times %g after passes %s", sc.lr_start, sc.drop_factor, drops.c_str());
  std::fprintf(stderr, "; score weight %g to %g\n", sc.score_weight, sc.score_weight_end < 0 ? sc.score_weight : sc.score_weight_end);

  Trainer tr;
  tr.threads = threads;
  params_zero(tr.p);
  params_zero(tr.m);
  params_zero(tr.v);
  tr.grads.resize(static_cast<size_t>(threads));
  for (Params& g : tr.grads) params_zero(g);
  uint64_t rng = seed;
  auto uniform = [&](float a) { return static_cast<float>((splitmix(rng) >> 11) * (1.0 / 9007199254740992.0) * 2 - 1) * a; };
  // About thirty rows add up in an accumulator; this spread puts a good part of them in
  // the activation's live range from the start.
  for (float& w : tr.p.ft_w) w = uniform(0.1f);
  for (float& w : tr.p.out_w) w = uniform(1.0f / std::sqrt(static_cast<float>(2 * H)));

  const long batches_per_epoch = std::max<long>(1, static_cast<long>(train_ids.size() / BATCH));
  const long batches = max_batches > 0 ? std::min(max_batches, batches_per_epoch) : batches_per_epoch;
  const long total_steps = batches * epochs;
  const auto t0 = std::chrono::steady_clock::now();
  auto seconds_since = [](std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  };
  double last_print = 0;
  size_t trained = 0;  // positions over all passes so far
  for (int epoch = 1; epoch <= epochs; ++epoch) {
    // A new order each pass, from the seed: the same data and seed give the same network.
    for (size_t i = train_ids.size() - 1; i > 0; --i) std::swap(train_ids[i], train_ids[splitmix(rng) % (i + 1)]);
    tr.weight = score_weight(sc, epoch, epochs);
    double loss = 0, lr = 0;
    size_t seen = 0;
    for (long b = 0; b < batches; ++b) {
      const double progress = static_cast<double>(tr.step) / static_cast<double>(total_steps);
      lr = learning_rate(sc, progress, epoch);
      const size_t first = static_cast<size_t>(b) * BATCH;
      const size_t count = std::min<size_t>(BATCH, train_ids.size() - first);
      loss += train_batch(tr, data, train_ids, first, count, lr);
      seen += count;
      trained += count;
      const double secs = seconds_since(t0);
      if (progress_seconds > 0 && secs - last_print >= progress_seconds && b + 1 < batches) {
        last_print = secs;
        const double done = static_cast<double>(tr.step) / static_cast<double>(total_steps);
        std::fprintf(stderr, "train: pass %d/%d, %.0f%% of it: loss %.6f, lr %.3g, %.0f positions/s, %.0f s elapsed, %.0f s left\n",
                     epoch, epochs, 100.0 * static_cast<double>(b + 1) / static_cast<double>(batches),
                     loss / static_cast<double>(seen), lr, static_cast<double>(trained) / secs, secs,
                     secs / done * (1 - done));
      }
    }
    const double secs = seconds_since(t0);
    last_print = secs;
    std::fprintf(stderr, "train: pass %d/%d: loss %.6f, validation %.6f, lr %.3g, score weight %.3g, %.0f positions/s, %.0f s elapsed, %.0f s left\n",
                 epoch, epochs, loss / static_cast<double>(seen), validation_loss(tr, data, held), lr, tr.weight,
                 static_cast<double>(trained) / secs, secs, secs / epoch * (epochs - epoch));
  }
  std::fprintf(stderr, "train: %d passes over %zu positions in %.0f s\n", epochs, train_ids.size(), seconds_since(t0));

  static Network net;
  quantise(tr.p, net);
  std::vector<uint8_t> file(NNUE_FILE_BYTES);
  nnue_serialise(net, file.data());
  FILE* f = std::fopen(out.c_str(), "wb");
  if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "train: cannot write %s\n", out.c_str());
    return 1;
  }
  std::fprintf(stderr, "train: wrote %s (%zu bytes)\n", out.c_str(), file.size());

  // Spread over every held-out run: the first run alone is some games of the first data set.
  std::vector<uint32_t> sample;
  const size_t stride = std::max<size_t>(1, held.size() / EXPORT_CHECK_POSITIONS);
  for (size_t i = 0; i < held.size() && sample.size() < size_t(EXPORT_CHECK_POSITIONS); i += stride)
    sample.push_back(held[i]);
  if (sample.empty()) sample.assign(train_ids.begin(), train_ids.begin() + std::min<size_t>(train_ids.size(), EXPORT_CHECK_POSITIONS));
  return export_check(file, tr.p, data, sample) == 0 ? 0 : 1;
}
