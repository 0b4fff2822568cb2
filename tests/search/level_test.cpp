// Strength levels: the rating table, the root screen against mates in one, the weighted
// choice, and searches at a level: legal, varied by the seed, reproducible with a fixed
// one, and truthful in what they report.
#include "search/level.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "search/random.h"
#include "search/search_fixture.h"

namespace {

// Written out here rather than borrowed from the engine, so that the tests check the
// level's screen against the plain definition.
bool is_mate(Position& pos) {
  MoveList replies;
  generate_legal_moves(pos, replies);
  return replies.count == 0 && in_check(pos);
}

bool gives_mate(Position& pos, Move m) {
  make_move(pos, m);
  const bool mate = is_mate(pos);
  unmake_move(pos, m);
  return mate;
}

bool lets_opponent_mate(Position& pos, Move m) {
  make_move(pos, m);
  MoveList replies;
  generate_legal_moves(pos, replies);
  bool mate = false;
  for (int i = 0; i < replies.count; ++i) mate = mate || gives_mate(pos, replies.moves[i]);
  unmake_move(pos, m);
  return mate;
}

std::set<std::string> texts(const Move* moves, int count) {
  std::set<std::string> out;
  for (int i = 0; i < count; ++i) out.insert(move_to_uci(moves[i]));
  return out;
}

TEST(StrengthLevel, WeakerRatingsSearchLessAndChooseMoreFreely) {
  StrengthLevel prev = strength_level(LEVEL_ELO_MIN);
  for (int elo = LEVEL_ELO_MIN + 25; elo <= LEVEL_ELO_MAX; elo += 25) {
    SCOPED_TRACE(elo);
    const StrengthLevel l = strength_level(elo);
    EXPECT_TRUE(l.active);
    EXPECT_GE(l.node_limit, prev.node_limit);
    EXPECT_GE(l.depth_limit, prev.depth_limit);
    EXPECT_LE(l.spread, prev.spread);
    EXPECT_LE(l.blunder, prev.blunder);
    EXPECT_GE(l.lines, 2);  // a choice needs more than one line
    EXPECT_GT(l.spread, 0);
    prev = l;
  }
  EXPECT_GT(strength_level(LEVEL_ELO_MAX).node_limit, 4 * strength_level(LEVEL_ELO_MIN).node_limit);
  // Out-of-range ratings are held at the ends of the scale.
  EXPECT_EQ(strength_level(0).node_limit, strength_level(LEVEL_ELO_MIN).node_limit);
  EXPECT_EQ(strength_level(5000).node_limit, strength_level(LEVEL_ELO_MAX).node_limit);
}

TEST(StrengthLevel, AnalysisAndTheLimitOffPlayAtFullStrength) {
  SearchLimits go = {};
  limit_strength = false;
  EXPECT_FALSE(level_for_search(go).active);
  limit_strength = true;
  level_elo = 1200;
  EXPECT_TRUE(level_for_search(go).active);
  EXPECT_EQ(level_for_search(go).elo, 1200);
  SearchLimits infinite = {}, mate = {};
  infinite.infinite = 1;
  mate.mate = 2;
  EXPECT_FALSE(level_for_search(infinite).active);
  EXPECT_FALSE(level_for_search(mate).active);
  limit_strength = false;
  level_elo = LEVEL_ELO_DEFAULT;
}

TEST(LevelScreen, KeepsOnlyMatesInOneOrDropsMovesThatAllowOne) {
  engine_setup();
  const struct {
    const char* fen;
    std::set<std::string> dropped;
    std::set<std::string> kept;  // empty: every legal move not dropped
  } cases[] = {
      // Fool's mate: g2g4 lets Qh4 mate; everything else is safe.
      {"rnbqkbnr/pppp1ppp/8/4p3/8/5P2/PPPPP1PP/RNBQKBNR w KQkq - 0 2", {"g2g4"}, {}},
      // The rook that guards the back rank may not take the knight, nor leave at all.
      {"4r1k1/3n1ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
       {"d1d2", "d1d3", "d1d4", "d1d5", "d1d6", "d1d7", "d1e1"},
       {}},
      // A mate in one leaves nothing else.
      {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", {}, {"d8h4"}},
      // Both pawn moves let Ra1 mate: no move is safer, so none leaves.
      {"1b6/r7/8/8/8/8/5k1P/7K w - - 0 1", {}, {"h2h3", "h2h4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    Position pos = position_from(c.fen);
    MoveList legal, allowed;
    generate_legal_moves(pos, legal);
    allowed = legal;
    static RootExclusion exclusion;
    exclusion.moves[0] = MOVE_NULL;  // an entry already listed stays first
    const int excluded = level_screen_root(pos, allowed, exclusion, 1);
    std::set<std::string> kept = texts(allowed.moves, allowed.count);
    std::set<std::string> dropped = texts(exclusion.moves + 1, excluded - 1);
    EXPECT_EQ(exclusion.moves[0], MOVE_NULL);
    EXPECT_EQ(kept.size() + dropped.size(), static_cast<size_t>(legal.count));
    if (c.kept.empty()) {
      EXPECT_EQ(dropped, c.dropped);
    } else {
      EXPECT_EQ(kept, c.kept);
    }
    for (int i = 0; i < allowed.count && c.kept.empty(); ++i)
      EXPECT_FALSE(lets_opponent_mate(pos, allowed.moves[i])) << move_to_uci(allowed.moves[i]);
  }
}

TEST(LevelGlance, TakesWhatLooksBestAndOnlyFromTheMovesAllowed) {
  engine_setup();
  random_seed(5);
  // White's rook can take the undefended queen on d8; every other move looks far worse.
  Position pos = position_from("3q2k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  MoveList legal, allowed;
  generate_legal_moves(pos, legal);
  const Move take = find_move(pos, "d1d8");
  int taken = 0;
  for (int i = 0; i < 50; ++i) {
    int32_t score = 0;
    taken += level_glance_move(pos, legal, test_caches(), score) == take;
  }
  EXPECT_GT(taken, 45);
  // Without the capture on the list the glance keeps to the list it was given.
  allowed.count = 0;
  for (int i = 0; i < legal.count; ++i)
    if (legal.moves[i] != take && allowed.count < 3) allowed.moves[allowed.count++] = legal.moves[i];
  const std::set<std::string> offered = texts(allowed.moves, allowed.count);
  std::set<std::string> chosen;
  for (int i = 0; i < 60; ++i) {
    int32_t score = 0;
    chosen.insert(move_to_uci(level_glance_move(pos, allowed, test_caches(), score)));
  }
  EXPECT_EQ(chosen, offered);  // near-equal quiet moves are all taken now and then
}

RootLine line_scored(int32_t score, Move first) {
  RootLine l = {};
  l.first_move = first;
  l.score = score;
  return l;
}

// How often each line is chosen in n draws.
std::vector<int> draws(const std::vector<int32_t>& scores, int spread, int n) {
  RootLine lines[MAX_LINES];
  for (size_t i = 0; i < scores.size(); ++i) lines[i] = line_scored(scores[i], static_cast<Move>(i + 1));
  StrengthLevel level = strength_level(LEVEL_ELO_MIN);
  level.spread = spread;
  std::vector<int> count(scores.size(), 0);
  for (int i = 0; i < n; ++i) ++count[level_choose_line(lines, static_cast<int>(scores.size()), level)];
  return count;
}

TEST(LevelChoice, TrailingLinesAreChosenLessTheNarrowerTheSpread) {
  random_seed(1);
  // Equal lines share the choice.
  for (int c : draws({10, 10, 10}, 50, 900)) EXPECT_GT(c, 200);
  // A mate or a table win leaves a plain score no chance, however wide the spread.
  EXPECT_EQ(draws({40, SCORE_MATE - 3, 30}, 1000, 500), (std::vector<int>{0, 500, 0}));
  EXPECT_EQ(draws({SCORE_TB_WIN - 4, 200}, 1000, 500), (std::vector<int>{500, 0}));
  // The best is not always first: lines keep their own order.
  const std::vector<int> narrow = draws({-20, 0, -40}, 15, 1000);
  const std::vector<int> wide = draws({-20, 0, -40}, 180, 1000);
  EXPECT_GT(narrow[1], 700);
  EXPECT_LT(wide[1], 500);
  EXPECT_GT(wide[2], 150);
  EXPECT_GT(narrow[0], narrow[2]);
}

TEST(LevelChoice, TheSeedFixesTheDraws) {
  auto sequence = [](uint64_t seed) {
    random_seed(seed);
    std::vector<int> out;
    RootLine lines[4] = {line_scored(0, 1), line_scored(0, 2), line_scored(0, 3), line_scored(0, 4)};
    StrengthLevel level = strength_level(LEVEL_ELO_MIN);
    for (int i = 0; i < 32; ++i) out.push_back(level_choose_line(lines, 4, level));
    return out;
  };
  EXPECT_EQ(sequence(42), sequence(42));
  EXPECT_NE(sequence(42), sequence(43));
  EXPECT_NE(random_startup_seed(), 0u);
}

// Searches at a level, as a game asks for them.
class LevelSearch : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    limit_strength = true;
  }
  void TearDown() override {
    limit_strength = false;
    level_elo = LEVEL_ELO_DEFAULT;
    SearchTest::TearDown();
  }

  // The output of one clock-limited search from clean tables, as after ucinewgame.
  std::string play_at(int elo, const char* fen, uint64_t seed) {
    level_elo = elo;
    random_seed(seed);
    tt_clear();
    history_clear(thread().history);
    Position pos = position_from(fen);
    SearchLimits go = {};
    // An hour each: the level's own limits end the search, never the clock, however slow
    // the emulator or the loaded machine that runs the test.
    go.wtime = go.btime = 3600000;
    return search_output(pos, go);
  }

  static std::string bestmove_of(const std::string& out) {
    const std::vector<std::string> lines = lines_of(out);
    return lines.empty() ? "" : lines.back().substr(9);
  }
};

const char* const MIDDLEGAME = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";

TEST_F(LevelSearch, MovesAreLegalAndVaryWithTheSeed) {
  for (const char* fen : {START_FEN, MIDDLEGAME}) {
    SCOPED_TRACE(fen);
    Position pos = position_from(fen);
    MoveList legal;
    generate_legal_moves(pos, legal);
    const std::set<std::string> legal_texts = texts(legal.moves, legal.count);
    std::set<std::string> played;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
      const std::string best = bestmove_of(play_at(LEVEL_ELO_MIN, fen, seed));
      EXPECT_EQ(legal_texts.count(best), 1u) << best;
      played.insert(best);
    }
    EXPECT_GE(played.size(), 2u);
  }
}

TEST_F(LevelSearch, AFixedSeedReplaysTheSameGame) {
  // Everything but the clock readings must repeat, and the currmove lines that a slow
  // machine prints once a second has passed.
  auto without_times = [](const std::string& out) {
    const std::string lines = std::regex_replace(out, std::regex("info depth [0-9]+ currmove [^\n]*\n"), "");
    return std::regex_replace(lines, std::regex(" nps [0-9]+ time [0-9]+"), "");
  };
  for (int elo : {LEVEL_ELO_MIN, 1500}) {
    SCOPED_TRACE(elo);
    EXPECT_EQ(without_times(play_at(elo, MIDDLEGAME, 7)), without_times(play_at(elo, MIDDLEGAME, 7)));
  }
}

// A lapse is the move of a depth-1 info line printed after deeper ones.
bool lapsed(const std::vector<std::string>& lines) {
  return lines.size() >= 3 && lines[lines.size() - 2].rfind("info depth 1 ", 0) == 0 &&
         lines[lines.size() - 3].rfind("info depth 1 ", 0) != 0;
}

TEST_F(LevelSearch, TheLowestLevelMatesInOneAndNeverAllowsOne) {
  const char* const mates[] = {
      "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1",
      "k7/8/1K6/8/8/8/8/7Q w - - 0 1",
      "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2",
  };
  const char* const threats[] = {
      "4r1k1/3n1ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
      "rnbqkbnr/pppp1ppp/8/4p3/8/5P2/PPPPP1PP/RNBQKBNR w KQkq - 0 2",
  };
  // Enough seeds that the level's lapses come up too: they keep to the same rules.
  int lapses = 0;
  auto played = [&](const char* fen, uint64_t seed, Position& pos) {
    const std::vector<std::string> lines = lines_of(play_at(LEVEL_ELO_MIN, fen, seed));
    lapses += lapsed(lines);
    return lines.empty() ? MOVE_NONE : find_move(pos, lines.back().substr(9).c_str());
  };
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    for (const char* fen : mates) {
      Position pos = position_from(fen);
      const Move m = played(fen, seed, pos);
      ASSERT_NE(m, MOVE_NONE) << fen;
      EXPECT_TRUE(gives_mate(pos, m)) << fen << " seed " << seed << ": " << move_to_uci(m);
    }
    for (const char* fen : threats) {
      Position pos = position_from(fen);
      const Move m = played(fen, seed, pos);
      ASSERT_NE(m, MOVE_NONE) << fen;
      EXPECT_FALSE(lets_opponent_mate(pos, m)) << fen << " seed " << seed << ": " << move_to_uci(m);
    }
  }
  EXPECT_GT(lapses, 0);
}

TEST_F(LevelSearch, TheLastInfoLineShowsTheMovePlayed) {
  int other_than_best = 0;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    const std::vector<std::string> lines = lines_of(play_at(LEVEL_ELO_MIN, MIDDLEGAME, seed));
    ASSERT_GE(lines.size(), 2u);
    const std::string best = lines.back().substr(9);
    const std::string& last_info = lines[lines.size() - 2];
    ASSERT_EQ(last_info.rfind("info depth ", 0), 0u) << last_info;
    EXPECT_EQ(last_info.substr(last_info.find(" pv ") + 4, best.size()), best);
    // One line per depth, plus the reprinted line of a move other than the best.
    std::map<std::string, int> per_depth;
    for (size_t i = 0; i + 1 < lines.size(); ++i) ++per_depth[lines[i].substr(0, lines[i].find(" seldepth "))];
    for (const auto& d : per_depth) other_than_best += d.second - 1;
    EXPECT_EQ(last_info.find(" multipv "), std::string::npos);
  }
  EXPECT_GT(other_than_best, 0);
}

TEST_F(LevelSearch, ALevelStopsAtItsNodes) {
  // The limit is tested where the main search counts a node, as for go nodes, so a
  // quiescence search under way when it is reached is finished first: a few nodes past
  // it, never another iteration's worth.
  constexpr uint64_t QUIESCENCE_SLACK = 256;
  // Above the lowest levels the limit binds before the depth cap does.
  for (int elo : {1400, 1800}) {
    SCOPED_TRACE(elo);
    play_at(elo, MIDDLEGAME, 3);
    const uint64_t limit = strength_level(elo).node_limit;
    EXPECT_GE(result().nodes, limit);
    EXPECT_LE(result().nodes, limit + QUIESCENCE_SLACK);
  }
}

}  // namespace
