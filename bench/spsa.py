#!/usr/bin/env python3
"""SPSA tuning of the search's numbers (the table of src/search/params.cpp) in self-play.

Each iteration perturbs every tuned number at once by +-c (the signs drawn at random), plays
a short match of the engine at theta + c*delta against the engine at theta - c*delta with
the tournament manager in ../shared/tools (the numbers go in through the engine's command
line, `quorvik tune NAME=VALUE ...`), and moves theta along the estimated gradient of the
score. The state (theta, the iteration, the constants, the seed) is written to the state
file after every iteration; run the same command again to go on where it stopped. At the
end, on Ctrl-C and with --print it prints the tuned table as the lines of the defaults'
initializer in params.cpp. For development only: the tests never run it.

  python3 bench/spsa.py [--state FILE] [--iterations N] [--games N] [--tc TC]
                        [--concurrency N] [--params a,b,...] [--options "NAME=VALUE ..."]
                        [--engine BINARY] [--fastchess FILE] [--openings FILE] [--seed N]
                        [--c FRACTION] [--step FRACTION] [--print]

Why these constants. alpha = 0.602 and gamma = 0.101 are Spall's standard exponents of the
step and of the perturbation: the smallest that still meet the conditions for convergence,
so the steps shrink as slowly as is safe. The gain sequences are a_k = a / (A + k + 1)^alpha
and c_k = c / (k + 1)^gamma, with A a tenth of the planned iterations (Spall's advice),
which keeps the first steps from being far larger than the rest.

c is per number, a fraction of its range (--c, default 0.05): every number is perturbed by
the same share of the room the table gives it, large enough that the two engines differ
measurably in a short match and small enough that both stay near the optimum. It never
falls below 0.5, so that a number whose range is a few units still differs between the two
engines once rounded.

a is per number too, chosen so that the first step moves it --step of its range (default
0.03, a few per cent) on a typical result: two nearly equal engines play G games with a
score difference (W - L) / G of about 1 / sqrt(G). Then a = step * range * 2 * c * sqrt(G)
* (A + 1)^alpha. A larger step lets the noise of short matches swing numbers across their
ranges; a smaller one takes thousands of iterations to move anything.
"""
import argparse
import json
import math
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SHARED = os.path.join(os.path.dirname(ROOT), 'shared')

ALPHA = 0.602
GAMMA = 0.101
# Whole numbers only reach the engine: half a unit perturbs every number by at least one.
C_FLOOR = 0.5
STATE_VERSION = 1

# Settings of a tuning run: kept in the state, so that a resumed run tunes the same thing.
# The run's other settings (engine, manager, openings, concurrency, iterations) may change.
KEPT = ('tc', 'games', 'params', 'options', 'seed', 'c', 'step')


def fail(message):
    print('spsa: ' + message, file=sys.stderr)
    sys.exit(2)


def parse_args():
    p = argparse.ArgumentParser(description='SPSA tuning of the search numbers through fastchess.')
    p.add_argument('--state', default='spsa-state.json', help='state file (default spsa-state.json here)')
    p.add_argument('--iterations', type=int, help='iterations in all, resumed ones included (default 1000)')
    p.add_argument('--games', type=int, help='games per iteration, even: each opening with both colours (default 32)')
    p.add_argument('--tc', help='time control (default 5+0.05)')
    p.add_argument('--concurrency', type=int, default=max(1, (os.cpu_count() or 2) - 1),
                   help='games at the same time (default: all cores but one)')
    p.add_argument('--params', help='comma-separated names to tune (default all: quorvik tune --list)')
    p.add_argument('--options', help='UCI options of both engines, NAME=VALUE words (default "Hash=16 Style=NNUE")')
    p.add_argument('--engine', default=os.path.join(ROOT, 'build', 'quorvik'), help='engine (default build/quorvik)')
    p.add_argument('--fastchess', default=os.path.join(SHARED, 'tools', 'fastchess'), help='the manager')
    p.add_argument('--openings', default=os.path.join(SHARED, 'data', '8moves_v3.pgn'),
                   help='openings, .pgn or .epd (default the shared 8-move book)')
    p.add_argument('--seed', type=int, help='random seed of the perturbations and openings (default 1)')
    p.add_argument('--c', type=float, help='perturbation as a fraction of each range (default 0.05)')
    p.add_argument('--step', type=float, help='first step as a fraction of each range (default 0.03)')
    p.add_argument('--print', action='store_true', help='print the state\'s table as C++ lines and exit')
    return p.parse_args()


def build_engine(engine):
    if os.path.exists(engine):
        return
    if os.path.abspath(engine) != os.path.join(ROOT, 'build', 'quorvik'):
        fail('no engine at ' + engine)
    print('building ' + engine, file=sys.stderr)
    # As bench/match.sh builds it: the engine only, so no test framework is needed.
    args = ['cmake', '-S', ROOT, '-B', os.path.join(ROOT, 'build'), '-DCMAKE_BUILD_TYPE=Release',
            '-DQUORVIK_TESTS=OFF']
    # The shared Fathom copy lets a build work without network access.
    if os.path.exists(os.path.join(SHARED, 'fathom', 'PINNED.txt')):
        args.append('-DFETCHCONTENT_SOURCE_DIR_FATHOM=' + os.path.join(SHARED, 'fathom'))
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(['cmake', '--build', os.path.join(ROOT, 'build'), '-j', str(os.cpu_count() or 2),
                    '--target', 'quorvik'], check=True, stdout=subprocess.DEVNULL)


def engine_table(engine):
    """The engine's own table: name -> (default, min, max), in its order."""
    out = subprocess.run([engine, 'tune', '--list'], capture_output=True, text=True)
    if out.returncode != 0:
        fail('%s tune --list failed: %s' % (engine, out.stderr.strip()))
    table = {}
    for line in out.stdout.splitlines()[1:]:
        name, default, lo, hi = line.split()
        table[name] = (int(default), int(lo), int(hi))
    return table


def new_state(args, table):
    names = args.params.split(',') if args.params else list(table)
    for n in names:
        if n not in table:
            fail('unknown number %s (the engine has: %s)' % (n, ' '.join(table)))
    if len(set(names)) != len(names):
        fail('a number is named twice in --params')
    iterations = args.iterations or 1000
    games = args.games or 32
    if games < 2 or games % 2:
        fail('--games needs an even number of at least 2')
    c_frac = args.c if args.c is not None else 0.05
    step = args.step if args.step is not None else 0.03
    big_a = max(1, iterations // 10)
    params = []
    for n in names:
        default, lo, hi = table[n]
        c = max(c_frac * (hi - lo), C_FLOOR)
        a = step * (hi - lo) * 2 * c * math.sqrt(games) * (big_a + 1) ** ALPHA
        params.append({'name': n, 'min': lo, 'max': hi, 'default': default, 'theta': float(default), 'c': c, 'a': a})
    return {'version': STATE_VERSION, 'iteration': 0, 'iterations': iterations, 'seed': args.seed or 1,
            'alpha': ALPHA, 'gamma': GAMMA, 'A': big_a, 'games': games, 'tc': args.tc or '5+0.05',
            'options': args.options if args.options is not None else 'Hash=16 Style=NNUE', 'c': c_frac, 'step': step,
            'params': params, 'totals': {'wins': 0, 'losses': 0, 'draws': 0, 'forfeits': 0}}


def load_state(path, table):
    try:
        with open(path) as f:
            state = json.load(f)
    except (OSError, ValueError) as e:
        fail('cannot read the state %s: %s' % (path, e))
    if not isinstance(state, dict) or state.get('version') != STATE_VERSION:
        fail('%s is not a state file of this tuner' % path)
    for p in state['params']:
        if p['name'] not in table or table[p['name']][1:] != (p['min'], p['max']):
            fail('the engine\'s table no longer has %s with the range %d..%d' % (p['name'], p['min'], p['max']))
    return state


def save_state(path, state):
    # Written beside and renamed, so that a stop at any moment leaves a whole state.
    tmp = path + '.tmp'
    with open(tmp, 'w') as f:
        json.dump(state, f, indent=1)
        f.write('\n')
    os.replace(tmp, path)


def whole(x):
    return int(math.floor(x + 0.5))


def clamp(x, p):
    return min(max(x, p['min']), p['max'])


def play(args, state, plus, minus, k, workdir):
    """One match of plus against minus ({name: value}); returns wins, losses, draws of plus
    and the games forfeited."""
    def engine(name, values):
        words = ' '.join('%s=%d' % (n, v) for n, v in values.items())
        return ['-engine', 'cmd=' + os.path.abspath(args.engine), 'name=' + name, 'args=tune ' + words]
    fmt = 'pgn' if args.openings.endswith('.pgn') else 'epd'
    each = ['-each', 'tc=' + state['tc']] + ['option.' + o for o in state['options'].split()]
    srand = (state['seed'] * 1000003 + k) % 2 ** 32
    cmd = ([os.path.abspath(args.fastchess)] + engine('plus', plus) + engine('minus', minus) + each +
           ['-rounds', str(state['games'] // 2), '-games', '2', '-repeat', '-concurrency', str(args.concurrency),
            '-openings', 'file=' + os.path.abspath(args.openings), 'format=' + fmt, 'order=random',
            '-srand', str(srand)])
    log = os.path.join(workdir, 'match.log')
    # The manager writes its state (config.json) into the folder it runs in.
    with open(log, 'w') as out:
        rc = subprocess.run(cmd, cwd=workdir, stdout=out, stderr=subprocess.STDOUT).returncode
    text = open(log).read()
    results = re.findall(r'Games: (\d+), Wins: (\d+), Losses: (\d+), Draws: (\d+)', text)
    if rc != 0 or not results:
        sys.stderr.write(''.join(text.splitlines(True)[-20:]))
        fail('the match of iteration %d did not finish' % (k + 1))
    games, wins, losses, draws = map(int, results[-1])
    if games != state['games']:
        fail('iteration %d played %d games of %d' % (k + 1, games, state['games']))
    # What counts as a forfeit is the match scripts' rule, kept in one place.
    forfeits = int(subprocess.run(['bash', '-c', '. "$0"; count_forfeits "$1"', os.path.join(ROOT, 'bench', 'lib.sh'),
                                   log], check=True, capture_output=True, text=True).stdout)
    return wins, losses, draws, forfeits


def iterate(args, state, workdir):
    k = state['iteration']
    rng = random.Random('%d/%d' % (state['seed'], k))
    plus, minus, signs, cks = {}, {}, [], []
    for p in state['params']:
        delta = rng.choice((-1, 1))
        ck = max(p['c'] / (k + 1) ** state['gamma'], C_FLOOR)
        plus[p['name']] = whole(clamp(p['theta'] + ck * delta, p))
        minus[p['name']] = whole(clamp(p['theta'] - ck * delta, p))
        signs.append(delta)
        cks.append(ck)
    wins, losses, draws, forfeits = play(args, state, plus, minus, k, workdir)
    # The score of plus less that of minus, per game.
    diff = (wins - losses) / state['games']
    for p, delta, ck in zip(state['params'], signs, cks):
        ak = p['a'] / (state['A'] + k + 1) ** state['alpha']
        p['theta'] = clamp(p['theta'] + ak * diff / (2 * ck * delta), p)
    state['iteration'] = k + 1
    t = state['totals']
    t['wins'] += wins
    t['losses'] += losses
    t['draws'] += draws
    t['forfeits'] += forfeits
    return wins, losses, draws, forfeits


def cpp_lines(state, table):
    """The defaults' initializer of params.cpp with the tuned values, every field in order."""
    tuned = {p['name']: whole(p['theta']) for p in state['params']}
    lines = []
    for name, (default, _, _) in table.items():
        value = '%d,' % tuned.get(name, default)
        lines.append('    %-7s// %s' % (value, name))
    return '\n'.join(lines)


def show(state):
    return '  '.join('%s=%.1f' % (p['name'], p['theta']) for p in state['params'])


def interrupted(signum, frame):
    raise KeyboardInterrupt


def main():
    args = parse_args()
    # A stop by Ctrl-C or by kill ends the match under way (its engines end with their
    # input) and keeps the state of the last whole iteration; both are wanted even when
    # the shell that started the tuner in the background ignores them.
    signal.signal(signal.SIGINT, interrupted)
    signal.signal(signal.SIGTERM, interrupted)
    if args.print:
        if not os.path.exists(args.state):
            fail('no state file ' + args.state)
        build_engine(args.engine)
        table = engine_table(args.engine)
        print(cpp_lines(load_state(args.state, table), table))
        return
    for f in (args.fastchess, args.openings):
        if not os.path.exists(f):
            fail('missing %s (the shared folder must sit beside the project, or give its path)' % f)
    if args.concurrency < 1:
        fail('--concurrency needs at least 1')
    if args.iterations is not None and args.iterations < 1:
        fail('--iterations needs at least 1')
    for name in ('c', 'step'):
        value = getattr(args, name)
        if value is not None and not 0 < value <= 1:
            fail('--%s is a fraction of the range, above 0 and at most 1' % name)
    build_engine(args.engine)
    table = engine_table(args.engine)
    if os.path.exists(args.state):
        state = load_state(args.state, table)
        for key in KEPT:
            if getattr(args, key) is not None:
                print('spsa: --%s ignored: a resumed run keeps its state\'s settings' % key, file=sys.stderr)
        if args.iterations:
            state['iterations'] = args.iterations
        print('resuming %s at iteration %d of %d' % (args.state, state['iteration'] + 1, state['iterations']))
    else:
        state = new_state(args, table)
        save_state(args.state, state)
        print('new state %s: %d numbers, %d iterations of %d games at %s, A=%d, seed %d' % (
            args.state, len(state['params']), state['iterations'], state['games'], state['tc'], state['A'],
            state['seed']))
    workdir = tempfile.mkdtemp(prefix='spsa-')
    try:
        while state['iteration'] < state['iterations']:
            start = time.monotonic()
            wins, losses, draws, forfeits = iterate(args, state, workdir)
            save_state(args.state, state)
            games = wins + losses + draws
            print('iteration %d/%d  games %d  +%d -%d =%d  score %.1f%%  forfeits %d  %.1f s' % (
                state['iteration'], state['iterations'], games, wins, losses, draws,
                100.0 * (wins + draws / 2) / games, forfeits, time.monotonic() - start), flush=True)
            print('  ' + show(state), flush=True)
    except KeyboardInterrupt:
        print('\nstopped; the state holds %d iterations' % state['iteration'], file=sys.stderr)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    t = state['totals']
    print('after %d iterations (+%d -%d =%d, %d forfeits), the table for params.cpp:' % (
        state['iteration'], t['wins'], t['losses'], t['draws'], t['forfeits']))
    print(cpp_lines(state, table))


if __name__ == '__main__':
    main()
