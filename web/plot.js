// The evaluation over the game: one point per position that the engine has scored, from
// White's side, squeezed so that a won position and a mate still fit beside small edges.
const NS = 'http://www.w3.org/2000/svg';
const WIDTH = 600, HEIGHT = 120;

// -1..1 from White's side; a mate counts as the whole height.
export function plotValue(score) {
  if (score.kind === 'mate') return score.value > 0 ? 1 : -1;
  return 2 / (1 + Math.exp(-score.value / 300)) - 1;
}

export function drawPlot(svg, plies, evals, current, onPick) {
  svg.setAttribute('viewBox', `0 0 ${WIDTH} ${HEIGHT}`);
  svg.replaceChildren();
  const el = (name, attrs) => {
    const e = document.createElementNS(NS, name);
    for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
    svg.appendChild(e);
    return e;
  };
  const count = Math.max(plies, 1);
  const x = (i) => 8 + (i * (WIDTH - 16)) / count;
  const y = (v) => HEIGHT / 2 - (v * (HEIGHT - 16)) / 2;
  el('line', { x1: 0, y1: HEIGHT / 2, x2: WIDTH, y2: HEIGHT / 2, class: 'plot-axis' });
  el('line', { x1: x(current), y1: 0, x2: x(current), y2: HEIGHT, class: 'plot-cursor' });
  const known = [];
  for (let i = 0; i <= plies; i++) if (evals[i]) known.push(i);
  if (known.length > 1) {
    el('polyline', { points: known.map((i) => `${x(i)},${y(plotValue(evals[i]))}`).join(' '), class: 'plot-line' });
  }
  for (const i of known) {
    const dot = el('circle', { cx: x(i), cy: y(plotValue(evals[i])), r: i === current ? 5 : 3.5, class: 'plot-point', 'data-ply': i });
    dot.addEventListener('click', () => onPick(i));
  }
}
