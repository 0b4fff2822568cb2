#!/usr/bin/env python3
"""The browser build's figures: bench nodes per second (the second of two benches in one
process) of both WebAssembly engines, the single-threaded and the threaded one, in headless
Chromium and under Node against a native binary; the speed of a THREADS-thread search
(go movetime) of the threaded engine against the native one's; all run in turn ROUNDS
times (this machine is noisy, so each figure is a median with its range); the page's
compressed size; and its start-up, first board and uciok after it, from the page's own
performance marks.
  python3 bench/web_speed.py NATIVE SITE [ROUNDS]   (SITE: build-web/site of scripts/build-web.sh)"""
import gzip
import os
import socket
import statistics
import subprocess
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.support.ui import WebDriverWait

HERE = os.path.dirname(os.path.abspath(__file__))
SERVE = os.path.join(os.path.dirname(HERE), 'tests', 'web', 'serve.py')

# The two benches: the default style's at its default depth, and the network's at depth 8.
# Each is run twice in one process and the second run counts: a WebAssembly engine starts in
# the baseline compiler and reaches its optimised code during the first seconds, and a page's
# engine runs for far longer than one bench. Native runs the same pair.
BENCHES = {'PeSTO': ['bench', 'bench'], 'NNUE': ['setoption name Style value NNUE', 'bench 8', 'bench 8']}
# The threaded search: one short search to reach the optimised code, then the one that counts.
THREADS = 4
SEARCH = [f'setoption name Threads value {THREADS}', 'go movetime 1000', 'go movetime 3000']
ENGINES = {'node': 'quorvik.js', 'chromium': 'quorvik.js', 'node-mt': 'quorvik-mt.js', 'chromium-mt': 'quorvik-mt.js'}

# Collects the engine's lines until the last bench's NPS line or the last search's bestmove.
WORKER_RUN_JS = """
const done = arguments[arguments.length - 1];
const w = new Worker(arguments[1]);
const lines = [];
// A bench prints a bestmove for each of its positions, so benches are counted by NPS lines.
const benches = arguments[0].filter((c) => c.startsWith('bench')).length;
const end = benches ? 'NPS' : 'bestmove';
let left = benches || arguments[0].filter((c) => c.startsWith('go')).length;
w.onmessage = (e) => {
  const line = String(e.data);
  lines.push(line);
  if (line.startsWith(end) && --left === 0) { w.terminate(); done(lines); }
};
for (const line of arguments[0]) w.postMessage(line);
"""


def parse(text):
    """The last bench's nodes and speed, or without a bench the last info line's."""
    bench = search = (0, 0)
    nodes = 0
    for line in text.splitlines():
        if line.startswith('Nodes'):
            nodes = int(line.split(':')[1])
        if line.startswith('NPS'):
            bench = (nodes, int(line.split(':')[1]))
        if line.startswith('info ') and ' nps ' in line:
            words = line.split()
            search = (int(words[words.index('nodes') + 1]), int(words[words.index('nps') + 1]))
    return bench if bench[1] else search


def run_native(binary, commands):
    out = subprocess.run([binary], input='\n'.join(commands + ['quit']) + '\n', capture_output=True, text=True).stdout
    return parse(out)


def run_node(site, engine, commands):
    out = subprocess.run(['node', '--no-experimental-fetch', os.path.join(site, engine)],
                         input='\n'.join(commands + ['quit']) + '\n', capture_output=True, text=True).stdout
    return parse(out)


def browser():
    opts = Options()
    for f in ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync', '--user-data-dir=' + tempfile.mkdtemp()]:
        opts.add_argument(f)
    if os.geteuid() == 0:
        opts.add_argument('--no-sandbox')
    d = webdriver.Chrome(options=opts)
    d.set_script_timeout(180)
    return d


def compressed_size(site):
    """What a server that compresses sends for the page: every file gzip-compressed."""
    total = 0
    for folder, _, files in os.walk(site):
        for name in files:
            if name in ('README.md', 'LICENSE'):
                continue
            with open(os.path.join(folder, name), 'rb') as f:
                total += len(gzip.compress(f.read(), 9))
    return total


def main():
    native, site = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        port = s.getsockname()[1]
    server = subprocess.Popen([sys.executable, SERVE, site, str(port)], stdout=subprocess.PIPE)
    server.stdout.readline()
    url = f'http://127.0.0.1:{port}/'
    d = browser()
    try:
        starts = []
        for _ in range(rounds):
            d.get(url)
            WebDriverWait(d, 20).until(lambda d: d.execute_script('return document.body.dataset.engine') == 'ready')
            marks = d.execute_script("return Object.fromEntries(performance.getEntriesByType('mark').map(m => [m.name, m.startTime]))")
            starts.append((marks['board'], marks['uciok'] - marks['board']))
        results = {}
        tests = [(name, commands, ['native', *ENGINES]) for name, commands in BENCHES.items()]
        tests.append((f'{THREADS} threads', SEARCH, ['native', 'node-mt', 'chromium-mt']))
        for name, commands, kinds in tests:
            runs = {kind: [] for kind in kinds}
            signature = set()
            for _ in range(rounds):
                for kind in runs:
                    if kind == 'native':
                        nodes, nps = run_native(native, commands)
                    elif kind.startswith('node'):
                        nodes, nps = run_node(site, ENGINES[kind], commands)
                    else:
                        nodes, nps = parse('\n'.join(d.execute_async_script(WORKER_RUN_JS, commands, ENGINES[kind])))
                    signature.add(nodes)
                    runs[kind].append(nps)
            results[name] = (runs, signature)
    finally:
        d.quit()
        server.terminate()

    print(f'{rounds} rounds, native, Node and Chromium in turn; medians with the range')
    for name, (runs, signature) in results.items():
        if name in BENCHES:
            print(f'{name} bench, nodes {sorted(signature)} (one value: the same signature everywhere)')
        else:
            print(f'{name}, {SEARCH[-1]} from the start position, the threaded engine')
        base = statistics.median(runs['native'])
        for kind, values in runs.items():
            med = statistics.median(values)
            ratios = sorted(v / n for v, n in zip(values, runs['native']))
            print(f'  {kind:11s} {med:10.0f} nps  [{min(values)} .. {max(values)}]  '
                  f'vs native {med / base:.2f} (round by round {ratios[0]:.2f} .. {ratios[-1]:.2f})')
    print(f'page, gzip-compressed: {compressed_size(site) / 1e6:.2f} MB')
    board = [b for b, _ in starts]
    uci = [u for _, u in starts]
    print(f'first board after navigation: median {statistics.median(board):.0f} ms [{min(board):.0f} .. {max(board):.0f}]')
    print(f'uciok after the first board: median {statistics.median(uci):.0f} ms [{min(uci):.0f} .. {max(uci):.0f}]')


if __name__ == '__main__':
    main()
