#!/usr/bin/env python3
"""The win/draw/loss model of UCI_ShowWDL, fitted to Quorvik's own games.

    training/wdl_fit.py count GAMES.pgn... > training/wdl_data.txt
    training/wdl_fit.py fit training/wdl_data.txt

count reads games written by the tournament manager with UCI move text
(-pgnout notation=uci), whose comments carry the mover's score ({+0.66/16 0.523s}),
and counts, for every scored move, the game's result from the mover's side by the
material on the board and the score, both in buckets. Only these counts are kept.

fit finds the model that makes those results most likely: the chance of a win at
score s is 1 / (1 + exp((a - s) / b)), of a loss that of -s, and the rest is the
draw, with a and b cubic polynomials of x = material / 58 (pawns 1, minor pieces 3,
rooks 5, queens 9, both sides). It prints the coefficients as the tables of
src/search/wdl.cpp.

Plain Python 3, no packages.
"""

import math
import re
import sys

SCORE_BUCKET = 20  # centipawns
SCORE_LIMIT = 1600  # larger scores say little about how the game ends
MATERIAL_BUCKET = 2
MATERIAL_SCALE = 58.0
MATERIAL_MIN, MATERIAL_MAX = 10, 78  # as WDL_MATERIAL_MIN and _MAX in src/search/wdl.h

VALUES = {"p": 1, "n": 3, "b": 3, "r": 5, "q": 9, "k": 0}


def board_from_fen(fen):
    board = {}
    rows = fen.split()[0].split("/")
    for r, row in enumerate(rows):
        f = 0
        for ch in row:
            if ch.isdigit():
                f += int(ch)
            else:
                board[(7 - r) * 8 + f] = ch
                f += 1
    return board, fen.split()[1]


def square(text):
    return (ord(text[1]) - ord("1")) * 8 + ord(text[0]) - ord("a")


def play(board, move):
    """Applies a UCI move; the text carries all that material needs."""
    frm, to = square(move[0:2]), square(move[2:4])
    piece = board.pop(frm)
    if piece in "pP" and frm % 8 != to % 8 and to not in board:
        board.pop(to - 8 if piece == "P" else to + 8, None)  # en passant
    if piece in "kK" and abs(frm - to) == 2:  # castling as the king's two-square move
        rook_from, rook_to = (frm + 3, frm + 1) if to > frm else (frm - 4, frm - 1)
        board[rook_to] = board.pop(rook_from)
    if len(move) == 5:
        piece = move[4].upper() if piece.isupper() else move[4]
    board[to] = piece


def material(board):
    return sum(VALUES[p.lower()] for p in board.values())


SCORE = re.compile(r"^([+-]?)(\d+\.\d+)/\d+")
TOKEN = re.compile(r"\{[^}]*\}|\S+")
MOVE = re.compile(r"^[a-h][1-8][a-h][1-8][nbrq]?$")


def games(paths):
    for path in paths:
        with open(path) as f:
            headers, text = {}, []
            for line in f:
                if line.startswith("["):
                    if text:
                        yield headers, " ".join(text)
                        headers, text = {}, []
                    m = re.match(r'\[(\w+) "(.*)"\]', line)
                    if m:
                        headers[m.group(1)] = m.group(2)
                elif line.strip():
                    text.append(line.strip())
            if text:
                yield headers, " ".join(text)


def count(paths):
    counts = {}
    n_games = 0
    for headers, text in games(paths):
        result = {"1-0": 1, "0-1": -1, "1/2-1/2": 0}.get(headers.get("Result"))
        if result is None:
            continue
        n_games += 1
        fen = headers.get("FEN", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1")
        board, side = board_from_fen(fen)
        pending = None  # the last move, waiting for its comment
        for tok in TOKEN.findall(text):
            if tok.startswith("{"):
                m = SCORE.match(tok[1:].strip())
                if pending is not None and m:
                    score = float(m.group(2)) * 100 * (-1 if m.group(1) == "-" else 1)
                    mover_result = result if pending[1] == "w" else -result
                    if abs(score) <= SCORE_LIMIT:
                        key = (pending[0] // MATERIAL_BUCKET * MATERIAL_BUCKET,
                               int(round(score / SCORE_BUCKET)) * SCORE_BUCKET)
                        wdl = counts.setdefault(key, [0, 0, 0])
                        wdl[1 - mover_result] += 1
                pending = None
            elif MOVE.match(tok):
                pending = (material(board), side)
                play(board, tok)
                side = "b" if side == "w" else "w"
    print("# Quorvik self-play games: %d; material bucket %d, score bucket %d cp" % (n_games, MATERIAL_BUCKET, SCORE_BUCKET))
    print("# material score wins draws losses (results from the side to move)")
    for (m, s) in sorted(counts):
        w, d, l = counts[(m, s)]
        print(m, s, w, d, l)


def read_counts(path):
    rows = []
    with open(path) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            m, s, w, d, l = (int(v) for v in line.split())
            # A bucket stands for its middle.
            m = min(max(m + (MATERIAL_BUCKET - 1) / 2.0, MATERIAL_MIN), MATERIAL_MAX)
            rows.append((m / MATERIAL_SCALE, float(s), w, d, l))
    return rows


def poly(c, x):
    return c[0] + x * (c[1] + x * (c[2] + x * c[3]))


def sigmoid(t):
    if t >= 0:
        return 1.0 / (1.0 + math.exp(-t))
    e = math.exp(t)
    return e / (1.0 + e)


def log_loss(params, rows):
    a_c, b_c = params[:4], params[4:]
    total = 0.0
    for x, s, w, d, l in rows:
        a, b = poly(a_c, x), poly(b_c, x)
        if b <= 1.0 or a < 0.0:
            return float("inf")
        pw = sigmoid((s - a) / b)
        pl = sigmoid((-s - a) / b)
        pd = max(1.0 - pw - pl, 1e-12)
        total -= w * math.log(max(pw, 1e-12)) + d * math.log(pd) + l * math.log(max(pl, 1e-12))
    return total


def nelder_mead(f, start, step, iterations, tolerance=1e-7):
    n = len(start)
    simplex = [list(start)]
    for i in range(n):
        p = list(start)
        p[i] += step[i]
        simplex.append(p)
    values = [f(p) for p in simplex]
    for _ in range(iterations):
        order = sorted(range(n + 1), key=lambda i: values[i])
        simplex = [simplex[i] for i in order]
        values = [values[i] for i in order]
        if values[-1] - values[0] <= tolerance * abs(values[0]):
            break
        centre = [sum(p[j] for p in simplex[:-1]) / n for j in range(n)]
        worst = simplex[-1]
        reflected = [centre[j] + (centre[j] - worst[j]) for j in range(n)]
        fr = f(reflected)
        if fr < values[0]:
            expanded = [centre[j] + 2 * (centre[j] - worst[j]) for j in range(n)]
            fe = f(expanded)
            simplex[-1], values[-1] = (expanded, fe) if fe < fr else (reflected, fr)
        elif fr < values[-2]:
            simplex[-1], values[-1] = reflected, fr
        else:
            contracted = [centre[j] + 0.5 * (worst[j] - centre[j]) for j in range(n)]
            fc = f(contracted)
            if fc < values[-1]:
                simplex[-1], values[-1] = contracted, fc
            else:
                best = simplex[0]
                simplex = [best] + [[best[j] + 0.5 * (p[j] - best[j]) for j in range(n)] for p in simplex[1:]]
                values = [values[0]] + [f(p) for p in simplex[1:]]
    i = min(range(n + 1), key=lambda i: values[i])
    return simplex[i], values[i]


def fit(path):
    rows = read_counts(path)
    positions = sum(w + d + l for _, _, w, d, l in rows)
    f = lambda p: log_loss(p, rows)
    params, loss = [200.0, 0.0, 0.0, 0.0, 100.0, 0.0, 0.0, 0.0], float("inf")
    # Restarts let the simplex leave the narrow valleys that polynomial terms make; they
    # end when one no longer improves the fit.
    for _ in range(10):
        params, new_loss = nelder_mead(f, params, [40.0, 40.0, 40.0, 40.0, 20.0, 20.0, 20.0, 20.0], 4000)
        done = loss - new_loss < 1e-6 * abs(new_loss)
        loss = new_loss
        if done:
            break
    draws = sum(d for _, _, w, d, l in rows)
    print("// Fitted by training/wdl_fit.py to %d scored positions (%.1f%% drawn), mean log loss %.4f." %
          (positions, 100.0 * draws / positions, loss / positions))
    print("const double WDL_A[4] = {%s};" % ", ".join("%.3f" % v for v in params[:4]))
    print("const double WDL_B[4] = {%s};" % ", ".join("%.3f" % v for v in params[4:]))
    for m in (14, 30, 46, 62, 78):
        x = m / MATERIAL_SCALE
        print("//   material %2d: a %.0f, b %.0f" % (m, poly(params[:4], x), poly(params[4:], x)))


if __name__ == "__main__":
    if len(sys.argv) >= 3 and sys.argv[1] == "count":
        count(sys.argv[2:])
    elif len(sys.argv) == 3 and sys.argv[1] == "fit":
        fit(sys.argv[2])
    else:
        sys.exit(__doc__)
