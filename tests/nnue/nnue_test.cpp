// The network's inference: the lazily updated accumulators against a refresh along random
// games of every move kind, the SIMD kernels against the plain ones, colour-flipped twins,
// and the file checks that keep a bad network out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "eval/pst.h"
#include "movegen/movegen.h"
#include "nnue/kernels.h"
#include "nnue/nnue.h"
#include "search/search_moves.h"
#include "test_support.h"

namespace {

uint64_t next_random(uint64_t& s) {
  s ^= s << 13;
  s ^= s >> 7;
  s ^= s << 17;
  return s;
}

int random_in(uint64_t& s, int lo, int hi) { return lo + static_cast<int>(next_random(s) % uint64_t(hi - lo + 1)); }

// Weights of the size a trained network has, so that accumulators stay in int16 and many
// neurons sit inside the activation's range, where mistakes show.
void fill_random_network(Network& net, uint64_t seed) {
  for (int16_t& w : net.ft_weights) w = static_cast<int16_t>(random_in(seed, -40, 40));
  for (int16_t& b : net.ft_bias) b = static_cast<int16_t>(random_in(seed, 0, 200));
  for (auto& bucket : net.out_weights)
    for (int16_t& w : bucket) w = static_cast<int16_t>(random_in(seed, -300, 300));
  for (int32_t& b : net.out_bias) b = random_in(seed, -5000, 5000);
}

// The stack these tests push their moves on, as a search thread pushes on its own.
AccumulatorStack& test_stack() {
  static AccumulatorStack stack;
  return stack;
}

// Style NNUE with a random network for one test; the embedded network and the default
// style come back at its end.
struct RandomNetworkStyle {
  explicit RandomNetworkStyle(uint64_t seed) {
    engine_setup();
    fill_random_network(nnue_network, seed);
    nnue_reset(test_stack());
    eval_style = STYLE_NNUE;
    init_eval_tables();
  }
  ~RandomNetworkStyle() {
    eval_style = STYLE_PESTO;
    init_eval_tables();
    nnue_load_embedded();
  }
};

// Mirrors the board top to bottom and swaps the colours of men, side to move, rights and
// the en-passant square.
std::string colour_flipped(const std::string& fen) {
  std::vector<std::string> fields;
  size_t at = 0;
  while (at <= fen.size()) {
    const size_t blank = fen.find(' ', at);
    fields.push_back(fen.substr(at, blank == std::string::npos ? std::string::npos : blank - at));
    if (blank == std::string::npos) break;
    at = blank + 1;
  }
  auto swap_case = [](std::string s) {
    for (char& c : s) c = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                                       : static_cast<char>(std::toupper(c));
    return s;
  };
  std::vector<std::string> ranks;
  for (size_t i = 0, j; i <= fields[0].size(); i = j + 1) {
    j = fields[0].find('/', i);
    if (j == std::string::npos) j = fields[0].size();
    ranks.push_back(fields[0].substr(i, j - i));
  }
  std::string board;
  for (size_t r = ranks.size(); r-- > 0;) board += swap_case(ranks[r]) + (r ? "/" : "");
  std::string ep = fields[3];
  if (ep != "-") ep[1] = static_cast<char>('1' + ('8' - ep[1]));
  return board + " " + (fields[1] == "w" ? "b" : "w") + " " + swap_case(fields[2]) + " " + ep + " " + fields[4] + " " +
         fields[5];
}

enum MoveClass { QUIET, DOUBLE_PUSH, CAPTURE, EN_PASSANT, PROMOTION, CAPTURE_PROMOTION, CASTLE_KING, CASTLE_QUEEN, NULL_MOVE, CLASS_COUNT };

MoveClass classify(Move m) {
  switch (move_kind(m)) {
    case KIND_QUIET: return QUIET;
    case KIND_DOUBLE_PUSH: return DOUBLE_PUSH;
    case KIND_CASTLE_KING: return CASTLE_KING;
    case KIND_CASTLE_QUEEN: return CASTLE_QUEEN;
    case KIND_CAPTURE: return CAPTURE;
    case KIND_EN_PASSANT: return EN_PASSANT;
    default: return is_capture(m) ? CAPTURE_PROMOTION : PROMOTION;
  }
}

// The top of the stack, brought up to date by an evaluation, against a refresh of pos.
void expect_matches_refresh(const Position& pos, const char* what) {
  static Accumulator fresh;
  const int value = nnue_evaluate(test_stack(), pos);
  nnue_refresh(nnue_network, pos, fresh);
  const Accumulator& top = test_stack().entries[test_stack().top];
  ASSERT_EQ(std::memcmp(top.values, fresh.values, sizeof fresh.values), 0) << what;
  ASSERT_EQ(value, nnue_output(nnue_network, fresh, pos.side, nnue_bucket(pos))) << what;
}

}  // namespace

TEST(NnueAccumulator, IncrementalEqualsRefreshAlongRandomGames) {
  RandomNetworkStyle style(0x51ed27);
  const char* starts[] = {
      START_FEN,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
      // Chess960: the king castles onto its rook's square, and stays where it is.
      "1r2k1r1/pppppppp/8/8/8/8/PPPPPPPP/1R2K1R1 w GBgb - 0 1",
      "6kr/pp4pp/8/8/8/8/PP4PP/6KR w Hh - 0 1",
      "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
  };
  int seen[CLASS_COUNT] = {};
  int chess960_castles = 0;
  uint64_t rng = 0x9e3779b97f4a7c15ULL;
  static Position pos;
  for (const char* fen : starts) {
    for (int walk = 0; walk < 60; ++walk) {
      set_fen(pos, fen);
      test_stack().top = 0;
      const bool chess960_start = fen == starts[4] || fen == starts[5] || fen == starts[6];
      Move line[40];
      int length = 0;
      for (; length < 40; ++length) {
        MoveList legal;
        generate_legal_moves(pos, legal);
        if (legal.count == 0) break;
        // Special moves are rare in random play; they are taken whenever offered half the time.
        Move special[MAX_MOVES];
        int specials = 0;
        for (int i = 0; i < legal.count; ++i)
          if (move_kind(legal.moves[i]) != KIND_QUIET && move_kind(legal.moves[i]) != KIND_CAPTURE)
            special[specials++] = legal.moves[i];
        Move m = specials && next_random(rng) % 2 ? special[next_random(rng) % specials]
                                                  : legal.moves[next_random(rng) % legal.count];
        if (!in_check(pos) && next_random(rng) % 10 == 0) m = MOVE_NULL;
        line[length] = m;
        if (m == MOVE_NULL) {
          ++seen[NULL_MOVE];
          search_make_null(pos, test_stack());
        } else {
          ++seen[classify(m)];
          if (is_castling(m) && chess960_start) ++chess960_castles;
          search_make(pos, test_stack(), m);
        }
        // Some plies are never evaluated, so that later ones catch up over several moves.
        if (next_random(rng) % 3 == 0) expect_matches_refresh(pos, "after a move");
      }
      while (length-- > 0) {
        if (line[length] == MOVE_NULL)
          search_unmake_null(pos, test_stack());
        else
          search_unmake(pos, test_stack(), line[length]);
        if (next_random(rng) % 2 == 0) expect_matches_refresh(pos, "after taking a move back");
      }
      ASSERT_EQ(test_stack().top, 0);
    }
  }
  for (int c = 0; c < CLASS_COUNT; ++c) EXPECT_GT(seen[c], 0) << "move class " << c << " never played";
  EXPECT_GT(chess960_castles, 0);
}

// The search evaluates through the stack; a position the stack does not hold (the first
// evaluation of a new search, a caller outside the search) is computed from scratch.
TEST(NnueAccumulator, StaleStackIsNeverTrusted) {
  RandomNetworkStyle style(7);
  static Position a, b;
  set_fen(a, START_FEN);
  set_fen(b, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  test_stack().top = 0;
  EXPECT_EQ(nnue_evaluate(test_stack(), a), nnue_evaluate_full(a));
  EXPECT_EQ(nnue_evaluate(test_stack(), b), nnue_evaluate_full(b));
  // A move pushed on an entry of another position starts from a refresh of the mover's one.
  MoveList legal;
  generate_legal_moves(a, legal);
  search_make(a, test_stack(), legal.moves[0]);
  EXPECT_EQ(nnue_evaluate(test_stack(), a), nnue_evaluate_full(a));
  search_unmake(a, test_stack(), legal.moves[0]);
}

TEST(NnueKernels, SimdAndPlainAgree) {
#ifndef QUORVIK_NNUE_SIMD
  GTEST_SKIP() << "this target has only the plain kernels";
#else
  alignas(64) static int16_t rows[7][NNUE_HIDDEN];
  alignas(64) static int16_t simd_out[NNUE_HIDDEN], plain_out[NNUE_HIDDEN];
  uint64_t rng = 12345;
  for (int trial = 0; trial < 200; ++trial) {
    // Full int16 range: a sum that wraps must wrap alike.
    for (auto& row : rows)
      for (int16_t& v : row) v = static_cast<int16_t>(random_in(rng, trial % 2 ? -32768 : -300, trial % 2 ? 32767 : 600));
    // Up to two rows each way, as moves give them, and three, which no move gives.
    const int16_t* added[3] = {rows[1], rows[2], rows[3]};
    const int16_t* removed[3] = {rows[4], rows[5], rows[6]};
    const int n_add = trial % 4, n_sub = (trial / 4) % 4;
    update_rows_simd(simd_out, rows[0], added, n_add, removed, n_sub);
    update_rows_plain(plain_out, rows[0], added, n_add, removed, n_sub);
    ASSERT_EQ(std::memcmp(simd_out, plain_out, sizeof simd_out), 0) << "trial " << trial;

    // rows[1] and rows[2] are one output bucket's weights for the two halves.
    for (int16_t& w : rows[1]) w = static_cast<int16_t>(random_in(rng, -32768, 32767));
    ASSERT_EQ(screlu_dot_simd(rows[0], rows[1]), screlu_dot_plain(rows[0], rows[1])) << "trial " << trial;
    ASSERT_EQ(screlu_dot_pair_simd(rows[0], rows[3], rows[1]), screlu_dot_pair_plain(rows[0], rows[3], rows[1]))
        << "trial " << trial;
  }
  // Every neuron saturated with the largest weight: the sum leaves int32 and must wrap alike.
  for (int i = 0; i < NNUE_HIDDEN; ++i) {
    rows[0][i] = rows[3][i] = 30000;
    rows[1][i] = rows[2][i] = 32767;
  }
  EXPECT_EQ(screlu_dot_simd(rows[0], rows[1]), screlu_dot_plain(rows[0], rows[1]));
  EXPECT_EQ(screlu_dot_pair_simd(rows[0], rows[3], rows[1]), screlu_dot_pair_plain(rows[0], rows[3], rows[1]));
#endif
}

TEST(NnueEvaluation, ColourFlippedTwinsEvaluateAlike) {
  const char* fens[] = {
      START_FEN,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - - 0 1",
      "6k1/5ppp/8/8/8/8/1q3PPP/3R2K1 w - - 0 1",
  };
  for (uint64_t seed : {0ULL, 99ULL}) {
    engine_setup();
    if (seed)
      fill_random_network(nnue_network, seed);
    else
      ASSERT_TRUE(nnue_load_embedded());
    for (const char* fen : fens) {
      static Position pos, twin;
      set_fen(pos, fen);
      set_fen(twin, colour_flipped(fen).c_str());
      EXPECT_EQ(nnue_evaluate_full(pos), nnue_evaluate_full(twin)) << fen << " / " << colour_flipped(fen);
    }
  }
  nnue_load_embedded();
}

// Under NNUE the draws the network cannot know still hold, and the value stays clear of
// mate and tablebase scores.
TEST(NnueEvaluation, KnownDrawsAndBounds) {
  RandomNetworkStyle style(5);
  static Position pos;
  set_fen(pos, "8/8/8/8/8/3k4/8/3KB3 w - - 0 1");  // a bishop cannot mate
  EXPECT_EQ(evaluate(pos), 0);
  set_fen(pos, "8/3k4/8/3K4/3P4/8/8/8 w - - 0 1");  // the bitbase's draw
  EXPECT_EQ(compute_evaluation(pos), 0);
  set_fen(pos, "3k4/8/3K4/3P4/8/8/8/8 w - - 0 1");  // the bitbase's win: the network speaks
  EXPECT_EQ(compute_evaluation(pos), nnue_evaluate_full(pos)) << "KPK win";
  for (int32_t& b : nnue_network.out_bias) b = 1 << 30;
  set_fen(pos, START_FEN);
  EXPECT_EQ(compute_evaluation(pos), NNUE_EVAL_LIMIT);
}

TEST(NnueFile, RefusedFilesLeaveTheNetworkAsItWas) {
  engine_setup();
  static Network net, target;
  fill_random_network(net, 3);
  std::vector<uint8_t> good(NNUE_FILE_BYTES);
  nnue_serialise(net, good.data());

  // A valid file reads back to the same network and writes the same bytes.
  ASSERT_EQ(nnue_parse(good.data(), good.size(), target), nullptr);
  std::vector<uint8_t> again(NNUE_FILE_BYTES);
  nnue_serialise(target, again.data());
  EXPECT_EQ(again, good);

  auto with_byte = [&](size_t at, uint8_t v) {
    std::vector<uint8_t> f = good;
    f[at] = v;
    return f;
  };
  struct Case {
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  const Case cases[] = {
      {std::vector<uint8_t>(good.begin(), good.begin() + 20), "too short"},
      {with_byte(0, 'X'), "wrong magic"},
      {with_byte(4, 9), "format version"},
      {with_byte(13, 0), "architecture"},  // the hidden layer's size
      {std::vector<uint8_t>(good.begin(), good.end() - 1), "truncated"},
      {[&] { auto f = good; f.push_back(0); return f; }(), "longer"},
      {with_byte(NNUE_HEADER_BYTES + 1000, static_cast<uint8_t>(good[NNUE_HEADER_BYTES + 1000] ^ 1)), "checksum"},
  };
  for (const Case& c : cases) {
    fill_random_network(target, 11);
    static Network before;
    before = target;
    const char* why = nnue_parse(c.bytes.data(), c.bytes.size(), target);
    ASSERT_NE(why, nullptr) << c.reason;
    EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << why;
    EXPECT_EQ(std::memcmp(&before, &target, sizeof target), 0) << c.reason;
  }
}

TEST(NnueFile, EmbeddedNetworkLoads) {
  engine_setup();
  EXPECT_TRUE(nnue_load_embedded());
  EXPECT_STREQ(nnue_source, "<embedded>");
}
