// The page: a board to play Quorvik on and to analyse with it, the game's moves and
// evaluation plot, FEN and PGN in and out. Every move on the board is checked against the
// position's legal moves (rules.js) before it is taken, and the engine only ever sees a
// position that the page has checked (engine.js runs one search at a time).
import { Chessboard, COLOR, INPUT_EVENT_TYPE } from './lib/cm-chessboard/src/Chessboard.js';
import { Markers, MARKER_TYPE } from './lib/cm-chessboard/src/extensions/markers/Markers.js';
import { PromotionDialog } from './lib/cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import { Engine } from './engine.js';
import { drawPlot } from './plot.js';
import * as rules from './rules.js';

const $ = (id) => document.getElementById(id);

const state = {
  game: { startFen: rules.START_FEN, chess960: false, moves: [], white: 'You', black: 'Quorvik' },
  ply: 0,            // the position on the board: after this many moves
  evals: [],         // per ply, White's score {kind, value} once the engine has looked
  mode: 'play',
  userColor: 'w',
  result: null,      // how the game ended, once it has
  analysing: false,
  evaluating: false,
};

function showError(text) {
  $('error-text').textContent = text;
  $('error').hidden = false;
}
function clearError() { $('error').hidden = true; }
$('error-close').onclick = clearError;

function fenAt(ply) { return ply === 0 ? state.game.startFen : state.game.moves[ply - 1].fen; }
function currentFen() { return fenAt(state.ply); }
function atEnd() { return state.ply === state.game.moves.length; }
function gameFens() { return [state.game.startFen, ...state.game.moves.slice(0, state.ply).map((m) => m.fen)]; }

if (typeof WebAssembly !== 'object' || typeof Worker !== 'function') {
  showError('This browser cannot run the engine: it has no WebAssembly or no Web Workers. Try a current Firefox, Chrome, Edge or Safari.');
  throw new Error('no WebAssembly');
}

// ---- Board --------------------------------------------------------------------

const board = new Chessboard($('board'), {
  position: rules.placement(rules.START_FEN),
  assetsUrl: './lib/cm-chessboard/assets/',
  style: { pieces: { file: 'pieces/standard.svg' }, animationDuration: 150 },
  extensions: [{ class: Markers, props: { autoMarkers: MARKER_TYPE.frame } }, { class: PromotionDialog }],
});
performance.mark('board');

function userMayMove() {
  if (state.mode === 'analyse') return true;
  return !state.result && atEnd() && rules.sideToMove(currentFen()) === state.userColor && !engineThinks();
}

board.enableMoveInput((event) => {
  const fen = currentFen();
  if (event.type === INPUT_EVENT_TYPE.moveInputStarted) {
    if (!userMayMove()) return false;
    return rules.legalMoves(fen, state.game.chess960).some((m) => m.from === event.squareFrom);
  }
  if (event.type !== INPUT_EVENT_TYPE.validateMoveInput) return undefined;
  if (!userMayMove()) return false;
  const { squareFrom: from, squareTo: to } = event;
  if (rules.isPromotion(fen, state.game.chess960, from, to)) {
    board.showPromotionDialog(to, rules.sideToMove(fen) === 'w' ? COLOR.white : COLOR.black, (r) => {
      const move = r && r.piece ? rules.findMove(fen, state.game.chess960, from, to, r.piece.charAt(1)) : null;
      // The dialog waits for the user: the position may have changed meanwhile.
      if (move) userMove(move, fen);
      else syncBoard();
    });
    return true;
  }
  const move = rules.findMove(fen, state.game.chess960, from, to);
  if (!move) return false;
  // The board shows the move as dragged; castling and en passant need the whole position.
  setTimeout(() => userMove(move, fen));
  return true;
});

function syncBoard(animated) {
  board.setPosition(rules.placement(currentFen()), animated);
  board.removeMarkers(MARKER_TYPE.frame);
  board.removeMarkers(MARKER_TYPE.square);
  if (state.ply > 0) {
    const m = state.game.moves[state.ply - 1];
    board.addMarker(MARKER_TYPE.square, m.uci.slice(0, 2));
    board.addMarker(MARKER_TYPE.square, m.uci.slice(2, 4));
  }
  $('board').dataset.fen = currentFen();
  $('board').dataset.ply = String(state.ply);
}

// ---- Game ---------------------------------------------------------------------

function addMove(move) {
  state.game.moves.length = state.ply;
  state.evals.length = state.ply + 1;
  state.game.moves.push({ uci: move.uci, san: move.san, fen: move.fen });
  state.ply++;
  state.result = rules.gameEnd(gameFens(), state.game.chess960);
}

// fen: the position the move was found in, which must still be the one on the board.
function userMove(move, fen) {
  if (currentFen() !== fen || !userMayMove()) return syncBoard();
  addMove(move);
  render(true);
  if (state.mode === 'play') engineMove();
  else if (state.analysing) startAnalysis();
}

function goTo(ply) {
  ply = Math.max(0, Math.min(state.game.moves.length, ply));
  if (ply === state.ply) return;
  state.ply = ply;
  render(false);
  if (state.analysing) startAnalysis();
  // Back at the end of a game in play, the engine's turn goes on (its search, if one
  // runs, went on meanwhile).
  if (state.mode === 'play') engineMove();
}

function newGame() {
  stopEngine();
  const chess960 = $('chess960').checked;
  const start = chess960 ? rules.chess960Fen(Math.floor(Math.random() * 960)) : rules.START_FEN;
  state.userColor = $('side').value;
  const engineName = 'Quorvik' + (strengthText() ? ' (' + strengthText() + ')' : '');
  state.game = { startFen: start, chess960, moves: [], white: state.userColor === 'w' ? 'You' : engineName, black: state.userColor === 'w' ? engineName : 'You' };
  state.ply = 0;
  state.evals = [];
  state.result = null;
  const orientation = state.userColor === 'w' ? COLOR.white : COLOR.black;
  if (board.getOrientation() !== orientation) board.setOrientation(orientation);
  setMode('play');
  render(false);
  engineMove();
}

function takeback() {
  stopEngine();
  if (!state.game.moves.length) return;
  let ply = state.ply;
  if (state.mode === 'play') {
    // Back to the user's own turn: the engine's reply and the user's move before it.
    ply = state.game.moves.length - 1;
    while (ply > 0 && rules.sideToMove(fenAt(ply)) !== state.userColor) ply--;
    if (rules.sideToMove(fenAt(ply)) !== state.userColor) ply = 0;
  } else ply = Math.max(0, ply - 1);
  state.game.moves.length = ply;
  state.evals.length = ply + 1;
  state.ply = ply;
  state.result = null;
  render(false);
  if (state.mode === 'play') engineMove();
  else if (state.analysing) startAnalysis();
}

function loadGame(startFen, chess960, moves, names) {
  stopEngine();
  state.game = { startFen, chess960, moves, white: names.white || '?', black: names.black || '?' };
  state.ply = moves.length;
  state.evals = [];
  state.result = rules.gameEnd([startFen, ...moves.map((m) => m.fen)], chess960);
  render(false);
}

// ---- Engine -------------------------------------------------------------------

// The threaded engine needs SharedArrayBuffer, which only a cross-origin-isolated page has
// (README: the headers a host sends); elsewhere the single-threaded one runs.
const threaded = self.crossOriginIsolated === true;
const engine = new Engine(threaded ? 'quorvik-mt.js' : 'quorvik.js', {
  onError: (text) => { showError(text + ' Reload the page to start it again.'); $('engine-state').textContent = 'engine stopped'; },
  onLine: (line) => { if (line === 'uciok') performance.mark('uciok'); },
});
let engineJob = null;
let lastAnalysis = null;

function engineThinks() { return engineJob !== null && engineJob.kind === 'move'; }

function positionCommand(ply) {
  const ucis = state.game.moves.slice(0, ply).map((m) => m.uci);
  return `position fen ${state.game.startFen}` + (ucis.length ? ' moves ' + ucis.join(' ') : '');
}

// One search thread per core the browser reports, within the engine's own limit.
function threadCount() {
  if (!threaded) return 1;
  const max = engine.options.Threads ? engine.options.Threads.max : 1;
  return Math.max(1, Math.min(navigator.hardwareConcurrency || 1, max || 1));
}

function baseOptions(extra) {
  return Object.assign({ UCI_Chess960: state.game.chess960, UCI_ShowWDL: true, MultiPV: 1, UCI_LimitStrength: false,
    Threads: threadCount() }, extra);
}

function strengthText() {
  return $('strength').value === 'level' ? `level ${$('elo').value}` : '';
}

function whiteScore(score, fen) {
  return rules.sideToMove(fen) === 'w' ? score : { kind: score.kind, value: -score.value };
}

function recordEval(ply, info) {
  if (info.multipv !== 1 || info.bound) return;
  state.evals[ply] = whiteScore(info.score, fenAt(ply));
  drawPlotNow();
}

function engineMove() {
  if (engineThinks()) return;
  if (state.mode !== 'play' || state.result || !atEnd() || rules.sideToMove(currentFen()) === state.userColor) return renderControls();
  const ply = state.ply, fen = currentFen();
  const level = $('strength').value === 'level';
  const movetime = Math.max(50, Number($('movetime').value) || 1000);
  engineJob = engine.run({
    kind: 'move',
    options: baseOptions(level ? { UCI_LimitStrength: true, UCI_Elo: $('elo').value } : {}),
    position: positionCommand(ply),
    go: `go movetime ${movetime}`,
    onInfo: (info) => recordEval(ply, info),
    onBest: (uci, job) => {
      // The game must still end in the position searched; the view may be elsewhere in it.
      if (job !== engineJob || state.game.moves.length !== ply || fenAt(ply) !== fen) return;
      const move = rules.moveFromUci(fen, state.game.chess960, uci);
      if (!move) return showError(`The engine answered with a move that is not legal here (${uci}); the game stays as it was.`);
      state.ply = ply;
      addMove(move);
    },
    onEnd: (job) => { if (job === engineJob) { engineJob = null; render(true); } },
  });
  render(false);
}

function startAnalysis() {
  const ply = state.ply, fen = currentFen();
  state.analysing = true;
  state.evaluating = false;
  const lines = [];
  engineJob = engine.run({
    kind: 'analyse',
    options: baseOptions({ MultiPV: $('multipv').value }),
    position: positionCommand(ply),
    go: 'go infinite',
    onInfo: (info) => {
      recordEval(ply, info);
      lines[info.multipv - 1] = info;
      showLines(fen, lines, info);
    },
    // The head tells when the engine itself has stopped: its bestmove has come.
    onStart: () => { $('analysis-head').dataset.state = 'running'; },
    onEnd: (job) => {
      if (job === lastAnalysis) {
        $('analysis-head').dataset.state = 'stopped';
        $('analysis-head').textContent += ' · stopped';
      }
      if (job === engineJob) { engineJob = null; state.analysing = false; renderControls(); }
    },
  });
  lastAnalysis = engineJob;
  $('lines').replaceChildren();
  $('analysis-head').textContent = 'analysing…';
  renderControls();
}

function stopEngine() {
  state.analysing = false;
  state.evaluating = false;
  engineJob = null;
  engine.cancel();
  renderControls();
}

// Scores every position of the game in turn, a short search each, for the plot.
function evaluateGame() {
  stopEngine();
  state.evaluating = true;
  const step = (ply) => {
    if (!state.evaluating || ply > state.game.moves.length) { state.evaluating = false; renderControls(); return; }
    if (state.evals[ply]) return step(ply + 1);
    engineJob = engine.run({
      kind: 'evaluate',
      options: baseOptions(),
      position: positionCommand(ply),
      go: 'go movetime 150',
      onInfo: (info) => recordEval(ply, info),
      onEnd: (job) => {
        if (job !== engineJob) return;
        engineJob = null;
        // A position with no legal move gets its verdict without a search.
        if (!state.evals[ply]) {
          const end = rules.gameEnd([fenAt(ply)], state.game.chess960);
          if (end && end.reason === 'checkmate') state.evals[ply] = { kind: 'mate', value: end.result === '1-0' ? 1 : -1 };
          else if (end) state.evals[ply] = { kind: 'cp', value: 0 };
          drawPlotNow();
        }
        step(ply + 1);
      },
    });
  };
  step(0);
  renderControls();
}

function scoreText(score) {
  if (score.kind === 'mate') return (score.value > 0 ? '#' : '#-') + Math.abs(score.value);
  return (score.value > 0 ? '+' : '') + (score.value / 100).toFixed(2);
}

function showLines(fen, lines, latest) {
  const head = `depth ${latest.depth}` + (latest.seldepth ? `/${latest.seldepth}` : '') +
    ` · ${Math.round((latest.nps || 0) / 1000)} kN/s · ${(latest.nodes || 0).toLocaleString('en')} nodes`;
  $('analysis-head').textContent = head;
  const items = lines.filter(Boolean).map((info) => {
    const li = document.createElement('li');
    const score = document.createElement('span');
    score.className = 'score';
    score.textContent = scoreText(whiteScore(info.score, fen));
    li.appendChild(score);
    li.appendChild(document.createTextNode(' '));
    if (info.wdl) {
      const wdl = document.createElement('span');
      wdl.className = 'wdl';
      const white = rules.sideToMove(fen) === 'w' ? info.wdl : [info.wdl[2], info.wdl[1], info.wdl[0]];
      wdl.textContent = `W ${(white[0] / 10).toFixed(1)}% D ${(white[1] / 10).toFixed(1)}% L ${(white[2] / 10).toFixed(1)}%`;
      li.appendChild(wdl);
      li.appendChild(document.createTextNode(' '));
    }
    li.appendChild(document.createTextNode(rules.uciLineToSan(fen, state.game.chess960, info.pv).join(' ')));
    return li;
  });
  $('lines').replaceChildren(...items);
}

// ---- Rendering ----------------------------------------------------------------

function drawPlotNow() {
  drawPlot($('plot'), state.game.moves.length, state.evals, state.ply, goTo);
  $('plot').dataset.points = String(state.evals.filter(Boolean).length);
}

function statusText() {
  if (state.result) return `${state.result.result} — ${state.result.reason}`;
  const side = rules.sideToMove(currentFen()) === 'w' ? 'White' : 'Black';
  if (state.mode === 'play') {
    if (!atEnd()) return 'Looking back at the game: go to the last move to play on';
    if (engineThinks()) return 'Quorvik is thinking…';
    return `${side} to move — your move`;
  }
  return `${side} to move`;
}

function renderControls() {
  $('analyse').textContent = state.analysing ? 'Stop' : 'Start analysis';
  $('analyse').dataset.running = String(state.analysing);
  $('evaluate').textContent = state.evaluating ? 'Stop evaluating' : 'Evaluate the game';
  $('takeback').disabled = state.game.moves.length === 0;
  $('status').textContent = statusText();
  $('status').dataset.result = state.result ? state.result.result : '';
  $('status').dataset.thinking = String(engineThinks());
}

function render(animated) {
  syncBoard(animated);
  const list = $('moves');
  const items = state.game.moves.map((m, i) => {
    const li = document.createElement('li');
    const fen = fenAt(i);
    const no = Number(fen.split(' ')[5]);
    if (rules.sideToMove(fen) === 'w' || i === 0) {
      const span = document.createElement('span');
      span.className = 'no';
      span.textContent = rules.sideToMove(fen) === 'w' ? `${no}.` : `${no}…`;
      li.appendChild(span);
    }
    li.appendChild(document.createTextNode(m.san));
    if (i + 1 === state.ply) li.className = 'current';
    li.onclick = () => goTo(i + 1);
    return li;
  });
  list.replaceChildren(...items);
  if (document.activeElement !== $('fen')) $('fen').value = currentFen();
  drawPlotNow();
  renderControls();
}

function setMode(mode) {
  if (mode !== state.mode) stopEngine();
  state.mode = mode;
  for (const [tab, pane] of [['tab-play', 'pane-play'], ['tab-analyse', 'pane-analyse']]) {
    const on = (tab === 'tab-play') === (mode === 'play');
    $(tab).setAttribute('aria-selected', String(on));
    $(pane).hidden = !on;
  }
  $('tab-game').setAttribute('aria-selected', 'false');
  $('pane-game').hidden = true;
  renderControls();
  engineMove();
}

// ---- Controls -----------------------------------------------------------------

$('tab-play').onclick = () => setMode('play');
$('tab-analyse').onclick = () => setMode('analyse');
$('tab-game').onclick = () => {
  for (const id of ['tab-play', 'tab-analyse']) $(id).setAttribute('aria-selected', 'false');
  $('tab-game').setAttribute('aria-selected', 'true');
  $('pane-play').hidden = $('pane-analyse').hidden = true;
  $('pane-game').hidden = false;
  $('pgn').value = $('pgn').value || rules.toPgn(state.game, state.result && state.result.result);
};
$('first').onclick = () => goTo(0);
$('back').onclick = () => goTo(state.ply - 1);
$('forward').onclick = () => goTo(state.ply + 1);
$('last').onclick = () => goTo(state.game.moves.length);
$('flip').onclick = () => board.setOrientation(board.getOrientation() === COLOR.white ? COLOR.black : COLOR.white);
$('new-game').onclick = () => newGame();
$('takeback').onclick = () => takeback();
$('analyse').onclick = () => (state.analysing ? stopEngine() : startAnalysis());
$('evaluate').onclick = () => (state.evaluating ? stopEngine() : evaluateGame());
$('multipv').onchange = () => { if (state.analysing) startAnalysis(); };
$('plot').addEventListener('click', (e) => {
  if (e.target.dataset && e.target.dataset.ply) return;
  const box = $('plot').getBoundingClientRect();
  const count = Math.max(state.game.moves.length, 1);
  goTo(Math.round(((e.clientX - box.left) / box.width * 600 - 8) / (584 / count)));
});
document.addEventListener('keydown', (e) => {
  if (e.target.closest && e.target.closest('input, textarea, select')) return;
  if (e.key === 'ArrowLeft') goTo(state.ply - 1);
  else if (e.key === 'ArrowRight') goTo(state.ply + 1);
});
$('strength').onchange = () => { $('elo-label').hidden = $('strength').value !== 'level'; };

$('load-fen').onclick = () => {
  const text = $('fen').value.trim();
  const error = rules.fenError(text);
  if (error) return showError(`That FEN cannot be set up: ${error}.`);
  clearError();
  const fen = rules.normaliseFen(text);
  loadGame(fen, rules.isChess960Fen(fen), [], { white: '?', black: '?' });
  setMode('analyse');
};
$('load-pgn').onclick = () => {
  const parsed = rules.parsePgn($('pgn').value);
  if (parsed.error) return showError(`That PGN cannot be read: ${parsed.error}`);
  clearError();
  loadGame(parsed.fen, parsed.chess960, parsed.moves, { white: parsed.headers.White, black: parsed.headers.Black });
  state.ply = 0;
  setMode('analyse');
  render(false);
  evaluateGame();
};
$('copy-pgn').onclick = async () => {
  const text = rules.toPgn(state.game, state.result && state.result.result);
  $('pgn').value = text;
  try {
    await navigator.clipboard.writeText(text);
    $('status').textContent = 'The game is on the clipboard as PGN.';
  } catch {
    $('pgn').select();
    $('status').textContent = 'Select and copy the PGN from the box (the browser refused the clipboard).';
  }
};

// The level's range is the engine's own, read from its option list.
engine.ready.then(() => {
  const elo = engine.options.UCI_Elo;
  const slider = $('elo');
  slider.min = String(elo ? elo.min : 1000);
  slider.max = String(elo ? elo.max : 1900);
  slider.value = slider.min;
  $('elo-value').textContent = slider.value;
  slider.oninput = () => { $('elo-value').textContent = slider.value; };
  $('engine-state').textContent = 'engine ready';
  document.body.dataset.build = threaded ? 'threaded' : 'single';
  document.body.dataset.engine = 'ready';
});
render(false);
