// The page's own chess rules (web/rules.js), run under Node's test runner against the
// built site: node --test tests/web/rules.test.mjs with QUORVIK_SITE naming build-web/site.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const site = process.env.QUORVIK_SITE || 'build-web/site';
const rules = await import(pathToFileURL(path.resolve(site, 'rules.js')).href);

const sans = (fen, chess960) => rules.legalMoves(fen, chess960).map((m) => m.san).sort();

test('Chess960 castling: the king takes its rook, only through free and safe squares', () => {
  const cases = [
    // King b1, rooks a1 and h1: both castles, each written king-takes-rook.
    ['4k3/8/8/8/8/8/8/RK5R w HA - 0 1', ['b1a1', 'b1h1'], []],
    // A piece between king and target square blocks O-O.
    ['4k3/8/8/8/8/8/8/RK3B1R w HA - 0 1', ['b1a1'], ['b1h1']],
    // A square the king passes is attacked: no O-O; O-O-O (king to c1) stays legal.
    ['4k3/8/8/8/8/8/4r3/RK5R w HA - 0 1', ['b1a1'], ['b1h1']],
    // No right for the h-rook.
    ['4k3/8/8/8/8/8/8/RK5R w A - 0 1', ['b1a1'], ['b1h1']],
    // King g1 and rook h1: the king stays, the rook jumps to f1.
    ['4k3/8/8/8/8/8/8/6KR w H - 0 1', ['g1h1'], []],
    // Moving the b1 rook away would open the a1 queen's line to the king on c1.
    ['4k3/8/8/8/8/8/8/qRK4R b - - 0 1'.replace(' b - ', ' w - '), [], []],
  ];
  for (const [fen, legal, illegal] of cases) {
    const ucis = rules.legalMoves(fen, true).filter((m) => m.castle).map((m) => m.uci);
    for (const u of legal) assert.ok(ucis.includes(u), `${fen}: ${u} should be legal, got ${ucis}`);
    for (const u of illegal) assert.ok(!ucis.includes(u), `${fen}: ${u} should be illegal`);
  }
  const castle = rules.moveFromUci('4k3/8/8/8/8/8/8/RK5R w HA - 0 1', true, 'b1h1');
  assert.equal(castle.san, 'O-O');
  assert.equal(castle.fen, '4k3/8/8/8/8/8/8/R4RK1 b - - 1 1');
  // The rook sits between king and its rook: the castle with the rook beyond is blocked,
  // the one with the adjacent rook leads the rook past the king.
  const near = rules.moveFromUci('4k3/8/8/8/8/8/8/1R1K3R w HB - 0 1', true, 'd1b1');
  assert.equal(near.fen, '4k3/8/8/8/8/8/8/2KR3R b - - 1 1');
});

test('Chess960 rights follow king and rook moves and captures', () => {
  const start = 'r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1';
  const after = (uci) => rules.moveFromUci(start, true, uci).fen.split(' ')[2];
  assert.equal(after('e1e2'), 'ha');
  assert.equal(after('a1a8'), 'Hh');
  assert.equal(after('h1h2'), 'Aha');
});

test('the standard start is Chess960 position 518, and every numbered start is legal', () => {
  assert.equal(rules.chess960Fen(518).split(' ')[0], rules.START_FEN.split(' ')[0]);
  for (const n of [0, 1, 359, 518, 959]) {
    const fen = rules.chess960Fen(n);
    assert.equal(rules.fenError(fen), null, fen);
    assert.equal(rules.legalMoves(fen, true).length, rules.legalMoves(fen, true).filter((m) => !m.castle).length);
  }
});

test('game ends: mate, stalemate, threefold, fifty moves, bare kings', () => {
  assert.deepEqual(rules.gameEnd(['7k/6Q1/6K1/8/8/8/8/8 b - - 0 1'], false), { result: '1-0', reason: 'checkmate' });
  assert.equal(rules.gameEnd(['7k/8/6QK/8/8/8/8/8 b - - 0 1'], false).reason, 'stalemate');
  assert.equal(rules.gameEnd(['4k3/8/8/8/8/8/4P3/4K3 w - - 100 80'], false).reason, 'fifty-move rule');
  assert.equal(rules.gameEnd(['4k3/8/8/8/8/8/8/4K3 w - - 0 1'], false).reason, 'insufficient material');
  const a = 'r3k3/8/8/8/8/8/8/4K2R w - - 0 1', b = 'r3k3/8/8/8/8/8/8/4K2R w - - 4 3';
  assert.equal(rules.gameEnd([a, 'x y z w', b], false), null);
  assert.equal(rules.gameEnd([a, b, 'r3k3/8/8/8/8/8/8/4K2R w - - 8 5'], false).reason, 'threefold repetition');
  assert.equal(rules.gameEnd([rules.START_FEN], false), null);
});

test('FEN errors are named, good FENs pass', () => {
  const bad = [
    'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1',
    'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1',
    '8/8/8/8/8/8/8/8 w - - 0 1',
    'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq - 0 1',
    '4k3/8/8/8/8/8/4Q3/4K3 w - - 0 1',
    'hello',
  ];
  for (const fen of bad) assert.equal(typeof rules.fenError(fen), 'string', fen);
  for (const fen of [rules.START_FEN, '4k3/8/8/8/8/8/8/4K3 w - -', rules.chess960Fen(100)]) assert.equal(rules.fenError(fen), null, fen);
});

test('PGN: read, written and read again; errors for nonsense and illegal moves', () => {
  const game = rules.parsePgn('[White "A"]\n[Black "B"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. O-O *');
  assert.equal(game.error, undefined);
  assert.deepEqual(game.moves.map((m) => m.uci), ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1b5', 'a7a6', 'e1g1']);
  const text = rules.toPgn({ startFen: game.fen, chess960: false, moves: game.moves, white: 'A', black: 'B' }, '*');
  assert.deepEqual(rules.parsePgn(text).moves.map((m) => m.san), game.moves.map((m) => m.san));
  assert.ok(rules.parsePgn('1. e4 e5 2. Ke3 *').error);
  assert.ok(rules.parsePgn('this is not a game').error);
  // A Chess960 game keeps its start and castles king-takes-rook.
  const start = rules.chess960Fen(518);
  const moves = [];
  let fen = start;
  for (const u of ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1c4', 'f8c5']) {
    const m = rules.moveFromUci(fen, true, u);
    assert.ok(m, u);
    moves.push(m);
    fen = m.fen;
  }
  const castle = rules.legalMoves(fen, true).find((m) => m.san === 'O-O');
  assert.equal(castle.uci, 'e1h1');
  moves.push(castle);
  const pgn = rules.toPgn({ startFen: start, chess960: true, moves, white: 'A', black: 'B' }, '*');
  const back = rules.parsePgn(pgn);
  assert.equal(back.chess960, true);
  assert.deepEqual(back.moves.map((m) => m.uci), moves.map((m) => m.uci));
});

test('engine lines become SAN up to the first move that does not fit', () => {
  assert.deepEqual(rules.uciLineToSan(rules.START_FEN, false, ['e2e4', 'e7e5', 'g1f3']), ['e4', 'e5', 'Nf3']);
  assert.deepEqual(rules.uciLineToSan(rules.START_FEN, false, ['e2e4', 'e2e4']), ['e4']);
});
