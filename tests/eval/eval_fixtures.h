// Set-up shared by the evaluation tests: the KPK bitbase, style switching and mirrored FEN text.
#pragma once

#include <string>

#include "eval/endgame.h"
#include "eval/eval.h"
#include "eval/pst.h"
#include "test_support.h"

inline void init_eval_test_tables() {
  engine_setup();
  static bool kpk_done = false;
  if (!kpk_done) {
    kpk_init();
    kpk_done = true;
  }
}

inline Position eval_position(const char* fen) {
  init_eval_test_tables();
  return position_from(fen);
}

inline void select_style(int style) {
  eval_style = style;
  init_eval_tables();
}

// FEN of the position, or of its colour mirror: board flipped top to bottom, colours,
// side to move, castling rights and the en-passant square swapped with it.
inline std::string fen_text(const Position& pos, bool mirror) {
  static const char* letters = "PNBRQKpnbrqk";
  std::string out;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      int sq = make_square(file, mirror ? 7 - rank : rank);
      int code = pos.board[sq];
      if (code == NO_PIECE) {
        ++empty;
        continue;
      }
      if (empty) out += static_cast<char>('0' + empty);
      empty = 0;
      if (mirror) code = code < 6 ? code + 6 : code - 6;
      out += letters[code];
    }
    if (empty) out += static_cast<char>('0' + empty);
    if (rank) out += '/';
  }
  int side = mirror ? pos.side ^ 1 : pos.side;
  out += side == WHITE ? " w " : " b ";
  int rights = pos.castling;
  if (mirror) rights = ((rights & 3) << 2) | ((rights >> 2) & 3);
  std::string castle;
  if (rights & 1) castle += 'K';
  if (rights & 2) castle += 'Q';
  if (rights & 4) castle += 'k';
  if (rights & 8) castle += 'q';
  out += castle.empty() ? "-" : castle;
  out += ' ';
  if (pos.ep_square == NO_SQUARE) {
    out += '-';
  } else {
    int ep = mirror ? pos.ep_square ^ 56 : pos.ep_square;
    out += static_cast<char>('a' + file_of(ep));
    out += static_cast<char>('1' + rank_of(ep));
  }
  out += " " + std::to_string(pos.halfmove_clock) + " " + std::to_string(pos.fullmove_number);
  return out;
}
