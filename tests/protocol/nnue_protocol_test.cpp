// Style NNUE through the binary: the bench signature, which every target and Windows must
// print alike; a network file that is refused leaves the engine answering with its net;
// the trace shows the network beside the hand-made evaluation.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "protocol/protocol_fixture.h"

namespace {

// bench 6 under Style NNUE with the embedded network. It changes with the network (the
// file src/nnue/quorvik.nnue) and with whatever changes the search.
constexpr const char* NNUE_BENCH_NODES = "Nodes   : 19302";

const std::string NETWORK_FILE = std::string(QUORVIK_SOURCE_DIR) + "/src/nnue/quorvik.nnue";

std::vector<char> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class NnueProtocol : public Protocol {
 protected:
  // The node count and move of a search from cleared tables.
  std::string search() {
    send("ucinewgame");
    send("position startpos moves e2e4 c7c5 g1f3");
    send("go depth 7");
    const std::vector<std::string> lines = until("bestmove ");
    const std::vector<std::string> info = info_lines_of(lines);
    return (info.empty() ? "" : info_field(info.back(), "nodes")) + " " + lines.back();
  }
};

TEST_F(NnueProtocol, BenchSignatureOfTheEmbeddedNetwork) {
  start();
  send("setoption name Style value NNUE");
  send("bench 6");
  const std::vector<std::string> lines = until("NPS");
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], NNUE_BENCH_NODES);
  quit();
}

TEST_F(NnueProtocol, RefusedEvalFileKeepsTheNetworkInUse) {
  const std::vector<char> good = read_bytes(NETWORK_FILE);
  ASSERT_GT(good.size(), 1000u);
  const std::string dir = testing::TempDir();
  const std::string truncated = dir + "quorvik truncated.nnue", longer = dir + "quorvik longer.nnue",
                    text = dir + "quorvik text.nnue", missing = dir + "quorvik missing.nnue";
  write_bytes(truncated, std::vector<char>(good.begin(), good.begin() + 1000));
  std::vector<char> more = good;
  more.push_back(0);
  write_bytes(longer, more);
  write_bytes(text, std::vector<char>(100, 'x'));
  std::remove(missing.c_str());

  start();
  send("setoption name Threads value 1");  // the networks are told apart by node counts
  send("setoption name Style value NNUE");
  const std::string before = search();
  for (const std::string& bad : {missing, truncated, longer, text}) {
    send("setoption name EvalFile value " + bad);
    const std::string line = next_line();
    EXPECT_EQ(line.rfind("info string EvalFile " + bad + " refused: ", 0), 0u) << line;
    EXPECT_NE(line.find("the network in use stays <embedded>"), std::string::npos) << line;
    EXPECT_EQ(search(), before) << bad;
  }
  // The same network from its file plays the same, and the trace names it.
  send("setoption name EvalFile value " + NETWORK_FILE);
  EXPECT_EQ(next_line(), "info string EvalFile " + NETWORK_FILE + " loaded");
  EXPECT_EQ(search(), before);
  send("eval");
  const std::vector<std::string> trace = until("Total (side-to-move)");
  ASSERT_GE(trace.size(), 3u);
  EXPECT_EQ(trace[trace.size() - 3].rfind("Hand-made (side-to-move): ", 0), 0u);
  EXPECT_EQ(trace[trace.size() - 2].rfind("NNUE (side-to-move): ", 0), 0u);
  EXPECT_NE(trace[trace.size() - 2].find(NETWORK_FILE), std::string::npos);
  send("setoption name EvalFile value <embedded>");
  EXPECT_EQ(next_line(), "info string EvalFile: the embedded network is in use");
  quit();
  for (const std::string& f : {truncated, longer, text}) std::remove(f.c_str());
}

}  // namespace
