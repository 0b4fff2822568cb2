// The page's own chess: legal moves, SAN, game ends, FEN and PGN, over FEN strings. chess.js
// knows every rule of standard chess; for Chess960 it gets positions without castling
// rights, and the castling moves (king takes its own rook, as the engine writes them in
// that mode) are made here, from rights kept as Shredder-FEN letters (the rooks' files).
import { Chess, validateFen } from './lib/chess.js/chess.js';

export const START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const FILES = 'abcdefgh';

function fields(fen) { return fen.trim().split(/\s+/); }
function withCastling(fen, castling) {
  const f = fields(fen);
  f[2] = castling || '-';
  return f.join(' ');
}
function chessAt(fen, chess960) {
  return new Chess(chess960 ? withCastling(fen, '-') : fen, { skipValidation: chess960 });
}
function other(color) { return color === 'w' ? 'b' : 'w'; }

// The 960 castling moves of the side to move: {from, to: the rook's square, uci, castle}.
function castlingMoves(fen) {
  const f = fields(fen), us = f[1], rank = us === 'w' ? '1' : '8';
  const chess = chessAt(fen, true);
  if (chess.inCheck()) return [];
  const board = chess.board();
  const row = board[us === 'w' ? 7 : 0];
  const kingFile = row.findIndex((p) => p && p.type === 'k' && p.color === us);
  if (kingFile < 0) return [];
  const moves = [];
  for (const letter of f[2] === '-' ? '' : f[2]) {
    const isOurs = us === 'w' ? letter >= 'A' && letter <= 'H' : letter >= 'a' && letter <= 'h';
    if (!isOurs) continue;
    const rookFile = FILES.indexOf(letter.toLowerCase());
    const rook = row[rookFile];
    if (!rook || rook.type !== 'r' || rook.color !== us) continue;
    const kingside = rookFile > kingFile;
    const kingTo = kingside ? 6 : 2, rookTo = kingside ? 5 : 3;
    const lo = Math.min(kingFile, rookFile, kingTo, rookTo), hi = Math.max(kingFile, rookFile, kingTo, rookTo);
    let free = true;
    for (let x = lo; x <= hi && free; x++) if (x !== kingFile && x !== rookFile && row[x]) free = false;
    if (!free) continue;
    const step = kingTo > kingFile ? 1 : -1;
    let safe = true;
    for (let x = kingFile; safe && x !== kingTo + step; x += step) {
      if (chess.isAttacked(FILES[x] + rank, other(us))) safe = false;
      if (x === kingTo) break;
    }
    if (!safe) continue;
    const move = {
      from: FILES[kingFile] + rank, to: FILES[rookFile] + rank, castle: kingside ? 'O-O' : 'O-O-O',
      kingTo: FILES[kingTo] + rank, rookTo: FILES[rookTo] + rank,
    };
    move.uci = move.from + move.to;
    const after = applyCastle(fen, move);
    // The rook that moves away may open a line to the king's new square.
    if (chessAt(after, true).isAttacked(move.kingTo, other(us))) continue;
    moves.push(move);
  }
  return moves;
}

function applyCastle(fen, m) {
  const f = fields(fen), us = f[1];
  const chess = chessAt(fen, true);
  chess.remove(m.from);
  chess.remove(m.to);
  chess.put({ type: 'k', color: us }, m.kingTo);
  chess.put({ type: 'r', color: us }, m.rookTo);
  const placement = fields(chess.fen())[0];
  const rights = [...(f[2] === '-' ? '' : f[2])].filter((c) => (us === 'w') !== (c >= 'A' && c <= 'H')).join('');
  const full = Number(f[5]) + (us === 'b' ? 1 : 0);
  return [placement, other(us), rights || '-', '-', String(Number(f[4]) + 1), String(full)].join(' ');
}

// The 960 rights after an ordinary move: a king move ends its side's, a rook leaving or
// taken on its square ends that one.
function rightsAfter(castling, move, kingColor) {
  let rights = castling === '-' ? '' : castling;
  const drop = (sq) => {
    if (sq[1] !== '1' && sq[1] !== '8') return;
    const letter = sq[1] === '1' ? sq[0].toUpperCase() : sq[0];
    rights = rights.replace(letter, '');
  };
  if (move.piece === 'k') rights = [...rights].filter((c) => (kingColor === 'w') !== (c >= 'A' && c <= 'H')).join('');
  drop(move.from);
  drop(move.to);
  return rights || '-';
}

// Every legal move: {from, to, promotion, uci, san, fen (after)}.
export function legalMoves(fen, chess960) {
  const chess = chessAt(fen, chess960);
  const out = chess.moves({ verbose: true }).map((m) => {
    const after = chess960 ? withCastling(m.after, rightsAfter(fields(fen)[2], m, m.color)) : m.after;
    return { from: m.from, to: m.to, promotion: m.promotion, uci: m.from + m.to + (m.promotion || ''), san: m.san, fen: after };
  });
  if (!chess960) return out;
  for (const c of castlingMoves(fen)) {
    const after = applyCastle(fen, c);
    const check = chessAt(after, true).inCheck();
    // A mate by castling is rare; it needs the full count of the reply's moves.
    const mate = check && chessAt(after, true).moves().length === 0 && castlingMoves(after).length === 0;
    out.push({ from: c.from, to: c.to, uci: c.uci, san: c.castle + (mate ? '#' : check ? '+' : ''), fen: after, castle: true });
  }
  return out;
}

// The legal move an interface gesture names: from and to (a 960 castle may be given as the
// king onto its rook, or onto its target square), the promotion piece if any. null if none.
export function findMove(fen, chess960, from, to, promotion) {
  const moves = legalMoves(fen, chess960);
  return moves.find((m) => m.from === from && m.to === to && (!m.promotion || m.promotion === (promotion || 'q'))) ||
    moves.find((m) => m.castle && m.from === from && castleKingTarget(m) === to) || null;
}
function castleKingTarget(m) { return (m.san.startsWith('O-O-O') ? 'c' : 'g') + m.from[1]; }

export function isPromotion(fen, chess960, from, to) {
  return legalMoves(fen, chess960).some((m) => m.from === from && m.to === to && m.promotion);
}

// The move a UCI text names, standard (e1g1) or Chess960 (e1h1) castling alike.
export function moveFromUci(fen, chess960, uci) {
  const moves = legalMoves(fen, chess960);
  return moves.find((m) => m.uci === uci) || null;
}

// Principal variation in SAN, stopping at the first move that is not legal.
export function uciLineToSan(fen, chess960, ucis) {
  const out = [];
  let f = fen;
  for (const u of ucis) {
    const m = moveFromUci(f, chess960, u);
    if (!m) break;
    out.push(m.san);
    f = m.fen;
  }
  return out;
}

// The piece placement, side, rights and en passant square: what a repetition compares.
function repetitionKey(fen) { return fields(fen).slice(0, 4).join(' '); }

// How the game at fens[last] has ended, or null: checkmate, stalemate, threefold
// repetition, the fifty-move rule, insufficient material.
export function gameEnd(fens, chess960) {
  const fen = fens[fens.length - 1];
  const chess = chessAt(fen, chess960);
  if (legalMoves(fen, chess960).length === 0) {
    if (chess.inCheck()) return { result: fields(fen)[1] === 'w' ? '0-1' : '1-0', reason: 'checkmate' };
    return { result: '1/2-1/2', reason: 'stalemate' };
  }
  const key = repetitionKey(fen);
  if (fens.filter((f) => repetitionKey(f) === key).length >= 3) return { result: '1/2-1/2', reason: 'threefold repetition' };
  if (Number(fields(fen)[4]) >= 100) return { result: '1/2-1/2', reason: 'fifty-move rule' };
  if (chess.isInsufficientMaterial()) return { result: '1/2-1/2', reason: 'insufficient material' };
  return null;
}

// null for a FEN the page can play from, otherwise what is wrong with it.
export function fenError(fen) {
  const f = fields(fen);
  if (f.length < 4) return 'a FEN has at least four fields (placement, side, castling, en passant)';
  while (f.length < 6) f.push(f.length === 4 ? '0' : '1');
  const chess960 = /[A-Ha-h]/.test(f[2]);
  const standard = chess960 ? withCastling(f.join(' '), '-') : f.join(' ');
  const v = validateFen(standard);
  if (!v.ok) return v.error.replace(/^Invalid FEN: /, '');
  if (chess960 && !/^[A-Ha-h]{1,4}$/.test(f[2])) return 'castling field mixes file letters with other letters';
  if (chess960 && castlingRightsBroken(f.join(' '))) return 'castling rights name a square without its rook or a king off its first rank';
  if (!chess960 && castlingRightsBroken(f.join(' '))) return 'castling rights without the king and rook on their squares';
  const c = chessAt(f.join(' '), chess960);
  // The side that has just moved may not be in check.
  const kings = c.board().flat().filter((p) => p && p.type === 'k' && p.color !== f[1]);
  if (kings.length === 1 && c.isAttacked(kings[0].square, f[1])) return 'the side not to move is in check';
  return null;
}

function castlingRightsBroken(fen) {
  const f = fields(fen);
  if (f[2] === '-') return false;
  const c = chessAt(fen, true);
  for (const letter of f[2]) {
    const white = letter === letter.toUpperCase();
    const rank = white ? '1' : '8', color = white ? 'w' : 'b';
    const row = c.board()[white ? 7 : 0];
    const kingFile = row.findIndex((p) => p && p.type === 'k' && p.color === color);
    if (kingFile < 0) return true;
    let file;
    if ('KQkq'.includes(letter)) {
      file = letter.toLowerCase() === 'k' ? 7 : 0;
      if (kingFile !== 4) return true;
    } else file = FILES.indexOf(letter.toLowerCase());
    const rook = c.get(FILES[file] + rank);
    if (!rook || rook.type !== 'r' || rook.color !== color) return true;
  }
  return false;
}

// A full FEN from one with four or five fields.
export function normaliseFen(fen) {
  const f = fields(fen);
  while (f.length < 6) f.push(f.length === 4 ? '0' : '1');
  return f.slice(0, 6).join(' ');
}

export function isChess960Fen(fen) { return /[A-Ha-h]/.test(fields(fen)[2]); }

// A Chess960 start position by its number 0..959 (the standard numbering, 518 being the
// usual start), with both sides' rights as file letters.
export function chess960Fen(n) {
  const row = Array(8).fill(null);
  const free = () => row.map((p, i) => (p ? -1 : i)).filter((i) => i >= 0);
  row[2 * (n % 4) + 1] = 'b'; n = Math.floor(n / 4);
  row[2 * (n % 4)] = 'b'; n = Math.floor(n / 4);
  row[free()[n % 6]] = 'q'; n = Math.floor(n / 6);
  const knights = [[0, 1], [0, 2], [0, 3], [0, 4], [1, 2], [1, 3], [1, 4], [2, 3], [2, 4], [3, 4]][n];
  const f = free();
  row[f[knights[0]]] = 'n';
  row[f[knights[1]]] = 'n';
  const [a, k, h] = free();
  row[a] = 'r'; row[k] = 'k'; row[h] = 'r';
  const black = row.join('');
  const rights = FILES[h].toUpperCase() + FILES[a].toUpperCase() + FILES[h] + FILES[a];
  return `${black}/pppppppp/8/8/8/8/PPPPPPPP/${black.toUpperCase()} w ${rights} - 0 1`;
}

// A PGN's start position and moves: {fen, chess960, moves: [{uci, san, fen}], headers},
// or {error}.
export function parsePgn(text) {
  const variant = /\[Variant\s+"([^"]*)"\]/i.exec(text);
  if (variant && /960|fischer/i.test(variant[1])) return parse960Pgn(text);
  const chess = new Chess();
  try {
    chess.loadPgn(text);
  } catch (e) {
    return { error: String(e.message || e) };
  }
  const headers = chess.getHeaders();
  const start = headers.FEN ? normaliseFen(headers.FEN) : START_FEN;
  const moves = chess.history({ verbose: true }).map((m) => ({ uci: m.from + m.to + (m.promotion || ''), san: m.san, fen: m.after }));
  if (!moves.length && !/\S/.test(text.replace(/\[[^\]]*\]/g, ''))) return { error: 'no moves in the PGN' };
  return { fen: start, chess960: false, moves, headers };
}

// Chess960 PGNs: the movetext's SAN is matched against the page's own legal moves.
function parse960Pgn(text) {
  const fenTag = /\[FEN\s+"([^"]*)"\]/i.exec(text);
  if (!fenTag) return { error: 'a Chess960 PGN needs its FEN tag' };
  const start = normaliseFen(fenTag[1]);
  const err = fenError(start);
  if (err) return { error: 'FEN tag: ' + err };
  const body = text.replace(/\[[^\]]*\]/g, ' ').replace(/\{[^}]*\}/g, ' ').replace(/;[^\n]*/g, ' ').replace(/\([^)]*\)/g, ' ');
  const tokens = body.split(/\s+/).filter((t) => t && !/^\d+\.+$/.test(t) && !/^(1-0|0-1|1\/2-1\/2|\*)$/.test(t) && !/^\$\d+$/.test(t));
  const moves = [];
  let fen = start;
  for (let t of tokens) {
    t = t.replace(/^\d+\.+/, '').replace(/[!?]+$/, '').replace(/0/g, 'O');
    const plain = (s) => s.replace(/[+#]/g, '');
    const m = legalMoves(fen, true).find((x) => plain(x.san) === plain(t));
    if (!m) return { error: `illegal or unreadable move "${t}" after ${moves.length} plies` };
    moves.push({ uci: m.uci, san: m.san, fen: m.fen });
    fen = m.fen;
  }
  return { fen: start, chess960: true, moves, headers: {} };
}

// The game as PGN text.
export function toPgn(game, result) {
  const head = [['Event', 'Quorvik in the browser'], ['Site', '?'], ['Date', new Date().toISOString().slice(0, 10).replace(/-/g, '.')],
    ['Round', '-'], ['White', game.white || '?'], ['Black', game.black || '?'], ['Result', result || '*']];
  if (game.chess960) head.push(['Variant', 'Chess960']);
  if (game.chess960 || game.startFen !== START_FEN) head.push(['SetUp', '1'], ['FEN', game.startFen]);
  let text = head.map(([k, v]) => `[${k} "${v}"]`).join('\n') + '\n\n';
  const f = fields(game.startFen);
  let moveNo = Number(f[5]), white = f[1] === 'w';
  const parts = [];
  game.moves.forEach((m, i) => {
    if (white) parts.push(`${moveNo}. ${m.san}`);
    else parts.push(i === 0 ? `${moveNo}... ${m.san}` : m.san);
    if (!white) moveNo++;
    white = !white;
  });
  parts.push(result || '*');
  let line = '';
  for (const p of parts) {
    if (line.length + p.length + 1 > 79) { text += line.trimEnd() + '\n'; line = ''; }
    line += p + ' ';
  }
  return text + line.trimEnd() + '\n';
}

export function sideToMove(fen) { return fields(fen)[1]; }
export function placement(fen) { return fields(fen)[0]; }
