#!/usr/bin/env python3
"""The page in headless Chromium, driven by Selenium as a person would use it: by clicks.
Serves the built site (QUORVIK_SITE, default build-web/site) with tests/web/serve.py on
the loopback address and keeps screenshots in QUORVIK_SHOTS (default build-web/screenshots).
  python3 tests/web/test_page.py"""
import json
import os
import random
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SITE = os.environ.get('QUORVIK_SITE', os.path.join(ROOT, 'build-web', 'site'))
SHOTS = os.environ.get('QUORVIK_SHOTS', os.path.join(ROOT, 'build-web', 'screenshots'))

# A short real game (a Ruy Lopez to move 20) for the PGN tests.
PGN = """[Event "Test"]
[White "Alpha"]
[Black "Beta"]
[Result "1-0"]

1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O
9. h3 Nb8 10. d4 Nbd7 11. c4 c6 12. cxb5 axb5 13. Nc3 Bb7 14. Bg5 b4 15. Nb1 h6
16. Bh4 c5 17. dxe5 Nxe4 18. Bxe7 Qxe7 19. exd6 Qf6 20. Nbd2 Nxd6 1-0
"""

# JavaScript run in the page: the legal moves of a FEN by the page's own rules module.
LEGAL_MOVES_JS = """
const done = arguments[arguments.length - 1];
import('./rules.js').then((r) => done(r.legalMoves(arguments[0], arguments[1]).map((m) => ({uci: m.uci, fen: m.fen, promotion: m.promotion || null}))));
"""
REPLAY_PGN_JS = """
const done = arguments[arguments.length - 1];
import('./lib/chess.js/chess.js').then(({Chess}) => {
  const c = new Chess();
  try { c.loadPgn(arguments[0], {strict: true}); done({moves: c.history().length, fen: c.fen()}); }
  catch (e) { done({error: String(e)}); }
});
"""

STOP_TIMER_JS = """
window.stopTimer = {};
const button = document.getElementById('analyse');
button.addEventListener('click', () => { window.stopTimer.clicked = performance.now(); }, {capture: true, once: true});
const head = document.getElementById('analysis-head');
new MutationObserver((changes, observer) => {
  if (head.dataset.state === 'stopped') { window.stopTimer.stopped = performance.now(); observer.disconnect(); }
}).observe(head, {attributes: true});
"""


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


class PageTest(unittest.TestCase):
    @staticmethod
    def start_browser(extra_flags=()):
        profile = tempfile.TemporaryDirectory()
        opts = Options()
        flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile.name,
                 '--window-size=1280,1000', *extra_flags]
        if os.geteuid() == 0:
            flags.append('--no-sandbox')  # Chromium refuses to run as root inside its sandbox
        for f in flags:
            opts.add_argument(f)
        opts.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        driver = webdriver.Chrome(options=opts)
        driver.set_script_timeout(30)
        return driver, profile

    @staticmethod
    def serve(*flags):
        port = free_port()
        server = subprocess.Popen([sys.executable, os.path.join(HERE, 'serve.py'), SITE, str(port), *flags],
                                  stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
        server.stdout.readline()
        return server, f'http://127.0.0.1:{port}/'

    @classmethod
    def setUpClass(cls):
        os.makedirs(SHOTS, exist_ok=True)
        port = free_port()
        cls.server, cls.url = cls.serve()
        cls.driver, cls.profile = cls.start_browser()

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.terminate()
        cls.server.wait()
        cls.profile.cleanup()

    def setUp(self):
        self.driver.set_window_size(1280, 1000)
        self.driver.get(self.url)
        self.wait_for(lambda d: d.execute_script('return document.body.dataset.engine') == 'ready', 15)
        # Served isolated, every test but the fallback's runs the threaded engine.
        self.assertEqual(self.driver.execute_script('return document.body.dataset.build'), 'threaded')

    def tearDown(self):
        errors = [e for e in self.driver.get_log('browser') if e['level'] == 'SEVERE']
        self.assertEqual(errors, [], 'errors in the browser console')

    # ---- helpers ----------------------------------------------------------------

    def wait_for(self, condition, seconds=10):
        return WebDriverWait(self.driver, seconds, poll_frequency=0.02).until(condition)

    def el(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def fen(self):
        return self.el('board').get_attribute('data-fen')

    def click_square(self, square):
        # The board redraws its squares when it turns; a square found just before is gone.
        for attempt in range(3):
            try:
                rect = self.driver.find_element(By.CSS_SELECTOR, f"#board rect.square[data-square='{square}']")
                ActionChains(self.driver).move_to_element(rect).click().perform()
                return
            except StaleElementReferenceException:
                if attempt == 2:
                    raise

    def legal_moves(self, fen, chess960=False):
        return self.driver.execute_async_script(LEGAL_MOVES_JS, fen, chess960)

    def set_value(self, element_id, value):
        self.driver.execute_script(
            "const e = document.getElementById(arguments[0]); e.value = arguments[1];"
            "e.dispatchEvent(new Event('input')); e.dispatchEvent(new Event('change'));", element_id, value)

    def shot(self, name):
        self.driver.save_screenshot(os.path.join(SHOTS, name + '.png'))

    def play_click_move(self, move):
        """Clicks a move on the board, choosing the move's own piece in the promotion dialog:
        an under-promotion must arrive as itself, not as a queen."""
        self.click_square(move['uci'][:2])
        self.click_square(move['uci'][2:4])
        if move['promotion']:
            piece = move['promotion']
            button = self.wait_for(lambda d: d.find_element(By.CSS_SELECTOR, f".promotion-dialog-button[data-piece$='{piece}']"))
            ActionChains(self.driver).move_to_element(button).click().perform()

    def engine_idle(self):
        return self.el('status').get_attribute('data-thinking') == 'false'

    def load_pgn(self, text):
        self.el('tab-game').click()
        self.set_value('pgn', text)
        self.el('load-pgn').click()

    # ---- tests ------------------------------------------------------------------

    def test_full_game_against_level_1000_by_clicks(self):
        """A whole game from the start: the test's side plays random legal moves by clicks
        (captures first, which ends the game sooner), the engine at level 1000 answers; every
        position on the board is a legal successor of the one before, and the game's PGN
        replays in chess.js to the same final position."""
        rng = random.Random(30)
        self.assertEqual(self.el('elo').get_attribute('value'), '1000')
        self.set_value('movetime', '100')
        self.el('new-game').click()
        previous = self.fen()
        plies = 0
        while plies < 400:
            self.wait_for(lambda d: self.engine_idle(), 20)
            fen = self.fen()
            if fen != previous:
                self.assertIn(fen, [m['fen'] for m in self.legal_moves(previous)], 'the engine move is not legal')
                plies += 1
                previous = fen
            if self.el('status').get_attribute('data-result'):
                break
            moves = self.legal_moves(fen)
            captures = [m for m in moves if self.is_capture(fen, m)]
            move = rng.choice(captures or moves)
            if plies == 20:
                self.shot('play')
            self.play_click_move(move)
            self.wait_for(lambda d: self.fen() != fen, 10)
            # The engine may have answered already.
            now = self.fen()
            if now != move['fen']:
                self.assertIn(now, [m['fen'] for m in self.legal_moves(move['fen'])], 'the clicked move was not the one taken')
            previous = move['fen']
            plies += 1
        result = self.el('status').get_attribute('data-result')
        self.assertIn(result, ('1-0', '0-1', '1/2-1/2'), 'the game did not end')
        self.shot('game-end')
        self.el('tab-game').click()
        self.el('copy-pgn').click()
        pgn = self.el('pgn').get_attribute('value')
        self.assertIn(f'[Result "{result}"]', pgn)
        replay = self.driver.execute_async_script(REPLAY_PGN_JS, pgn)
        self.assertNotIn('error', replay)
        self.assertEqual(replay['moves'], plies)
        self.assertEqual(replay['fen'], self.fen())

    @staticmethod
    def is_capture(fen, move):
        board = fen.split()[0]
        rows = [r.replace('1', '.').replace('2', '..').replace('3', '...').replace('4', '....')
                .replace('5', '.....').replace('6', '......').replace('7', '.......').replace('8', '........')
                for r in board.split('/')]
        to = move['uci'][2:4]
        return rows[8 - int(to[1])][ord(to[0]) - 97] != '.'

    def test_analysis_three_lines_and_stop_at_once(self):
        self.el('tab-analyse').click()
        self.set_value('multipv', '3')
        self.el('analyse').click()
        self.wait_for(lambda d: len(d.find_elements(By.CSS_SELECTOR, '#lines li')) == 3 and self.depth() >= 8, 20)
        # Read in one go: the lines are redrawn with every info line of the engine.
        lines = self.driver.execute_script("return [...document.querySelectorAll('#lines li')].map((li) => li.innerText)")
        self.assertEqual(len(lines), 3)
        for line in lines:
            self.assertRegex(line, r'^[+-]\d+\.\d\d W \d+\.\d% D \d+\.\d% L \d+\.\d% [a-hNBRQKO]')
        self.assertRegex(self.el('analysis-head').text, r'kN/s')
        self.shot('analysis')
        # Timed in the page, from the click to the engine's bestmove (the head says
        # stopped), so that the driver's own round trips do not count.
        self.driver.execute_script(STOP_TIMER_JS)
        self.el('analyse').click()
        self.wait_for(lambda d: self.el('analyse').get_attribute('data-running') == 'false', 2)
        elapsed = self.wait_for(lambda d: d.execute_script('return window.stopTimer.stopped - window.stopTimer.clicked'), 2)
        print(f'analysis stopped {elapsed:.0f} ms after the click', file=sys.stderr)
        self.assertLess(elapsed, 200, 'the analysis took too long to stop')
        # Started again at once, it analyses again.
        self.el('analyse').click()
        self.wait_for(lambda d: self.el('analyse').get_attribute('data-running') == 'true', 2)
        self.wait_for(lambda d: len(d.find_elements(By.CSS_SELECTOR, '#lines li')) == 3, 10)
        self.el('analyse').click()

    def depth(self):
        head = self.el('analysis-head').text.split()
        return int(head[1].split('/')[0]) if len(head) > 1 and head[0] == 'depth' else 0

    def test_pgn_plays_through_and_plot_fills(self):
        self.load_pgn(PGN)
        self.assertEqual(self.el('board').get_attribute('data-ply'), '0')
        # Stepping through every move reaches the game's last position.
        for ply in range(1, 41):
            self.el('forward').click()
            self.assertEqual(self.el('board').get_attribute('data-ply'), str(ply))
        self.el('forward').click()
        self.assertEqual(self.el('board').get_attribute('data-ply'), '40')
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, '#moves li')), 40)
        # The evaluation of the game fills in a point per position. The plot is drawn again
        # on every line of the last position's search, so the point to click is taken once
        # the evaluation has ended: one found earlier may be gone by the click.
        self.wait_for(lambda d: int(self.el('plot').get_attribute('data-points')) == 41
                      and self.el('evaluate').text == 'Evaluate the game', 40)
        self.shot('plot')
        point = self.driver.find_element(By.CSS_SELECTOR, "#plot circle[data-ply='7']")
        ActionChains(self.driver).move_to_element(point).click().perform()
        self.assertEqual(self.el('board').get_attribute('data-ply'), '7')
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, '#moves li.current').text, '4.Ba4')

    def test_bad_input_is_shown_plainly(self):
        cases = [
            ('fen', 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1', 'FEN cannot be set up'),
            ('fen', '4k3/8/8/8/8/8/4Q3/4K3 w - - 0 1', 'not to move is in check'),
            ('pgn', '1. e4 e5 2. Ke3 Nf6 *', 'PGN cannot be read'),
        ]
        for kind, text, message in cases:
            with self.subTest(text=text):
                before = self.fen()
                self.el('tab-game').click()
                self.set_value(kind, text)
                self.el('load-' + kind).click()
                self.assertTrue(self.el('error').is_displayed())
                self.assertIn(message, self.el('error-text').text)
                self.assertEqual(self.fen(), before, 'a bad input changed the position')
                if kind == 'fen' and message == 'FEN cannot be set up':
                    self.shot('bad-fen')
                self.el('error-close').click()
        # A good FEN clears the way: the position is set up.
        self.set_value('fen', '4k3/8/8/8/8/8/4P3/4K3 w - - 0 1')
        self.el('load-fen').click()
        self.assertFalse(self.el('error').is_displayed())
        self.assertEqual(self.fen(), '4k3/8/8/8/8/8/4P3/4K3 w - - 0 1')

    def test_chaos_of_a_careless_user(self):
        """Clicks while the engine thinks, analysis started twice, takeback during a search,
        new game during analysis: the position is always legal and the engine still answers."""
        # Full strength uses its whole time per move; a level may answer sooner.
        self.set_value('strength', 'full')
        self.set_value('movetime', '4000')
        self.el('new-game').click()
        self.play_click_move({'uci': 'e2e4', 'promotion': None})
        self.wait_for(lambda d: not self.engine_idle(), 5)
        thinking_fen = self.fen()
        # Clicks during the engine's move: nothing moves.
        self.play_click_move({'uci': 'd2d4', 'promotion': None})
        self.click_square('g1')
        self.click_square('f3')
        self.assertEqual(self.fen(), thinking_fen)
        # Takeback while the engine searches.
        self.el('takeback').click()
        self.assertEqual(self.fen(), 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1')
        self.play_click_move({'uci': 'd2d4', 'promotion': None})
        # Looking back at the start while the engine thinks: its move still comes, and the
        # board shows it.
        self.el('first').click()
        self.assertEqual(self.el('board').get_attribute('data-ply'), '0')
        self.wait_for(lambda d: self.engine_idle() and self.fen().split()[1] == 'w', 10)
        self.assertEqual(self.el('board').get_attribute('data-ply'), '2')
        # Analysis started twice, then a new game in the middle of it.
        self.el('tab-analyse').click()
        for _ in range(3):
            self.el('analyse').click()
        self.set_value('multipv', '2')
        self.wait_for(lambda d: self.el('analyse').get_attribute('data-running') == 'true', 2)
        self.wait_for(lambda d: len(d.find_elements(By.CSS_SELECTOR, '#lines li')) == 2, 10)
        self.el('tab-play').click()
        self.el('new-game').click()
        self.el('new-game').click()
        self.assertEqual(self.el('board').get_attribute('data-ply'), '0')
        # The engine is alive: it answers a move within its time.
        self.play_click_move({'uci': 'g1f3', 'promotion': None})
        self.wait_for(lambda d: self.engine_idle() and self.el('board').get_attribute('data-ply') == '2', 10)
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, '#moves li')), 2)
        self.assertIn(self.fen(), [m['fen'] for m in self.legal_moves(
            'rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1')])

    def test_drag_moves_and_illegal_ones_refused(self):
        self.el('tab-analyse').click()
        start = self.fen()
        for frm, to in [('e2', 'e5'), ('e7', 'e5'), ('g1', 'g3'), ('e1', 'e2')]:
            with self.subTest(move=frm + to):
                self.drag(frm, to)
                self.assertEqual(self.fen(), start)
                self.assertEqual(self.el('board').get_attribute('data-ply'), '0')
        self.drag('e2', 'e4')
        self.wait_for(lambda d: self.el('board').get_attribute('data-ply') == '1', 5)
        self.assertEqual(self.fen(), 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1')

    def test_promotion_dialog_takes_the_piece_chosen(self):
        self.el('tab-analyse').click()
        for piece, placement in [('q', 'Q6k'), ('r', 'R6k'), ('b', 'B6k'), ('n', 'N6k')]:
            with self.subTest(piece=piece):
                self.el('tab-game').click()
                self.set_value('fen', '7k/P7/8/8/8/8/8/K7 w - - 0 1')
                self.el('load-fen').click()
                self.play_click_move({'uci': 'a7a8' + piece, 'promotion': piece})
                self.wait_for(lambda d: self.el('board').get_attribute('data-ply') == '1', 5)
                self.assertEqual(self.fen(), placement + '/8/8/8/8/8/8/K7 b - - 0 1')

    def drag(self, frm, to):
        square = lambda sq: self.driver.find_element(By.CSS_SELECTOR, f"#board rect.square[data-square='{sq}']")
        ActionChains(self.driver).click_and_hold(square(frm)).move_to_element(square(to)).release().perform()
        time.sleep(0.2)

    def test_chess960_game_starts_from_a_shuffled_position(self):
        self.el('chess960').click()
        self.set_value('movetime', '100')
        self.el('new-game').click()
        fen = self.fen()
        self.assertRegex(fen.split()[2], r'^[A-H]{2}[a-h]{2}$')
        self.assertEqual(fen.split()[0].split('/')[0], fen.split()[0].split('/')[7].lower())
        move = self.legal_moves(fen, True)[0]
        self.play_click_move(move)
        self.wait_for(lambda d: self.engine_idle() and self.el('board').get_attribute('data-ply') == '2', 10)
        self.assertIn(self.fen(), [m['fen'] for m in self.legal_moves(move['fen'], True)])

    def test_browser_without_webassembly_is_told_so(self):
        # A browser without WebAssembly, as an old or locked-down one is: the object is
        # removed before the page's scripts run.
        driver, profile = self.start_browser()
        try:
            driver.execute_cdp_cmd('Page.addScriptToEvaluateOnNewDocument', {'source': 'delete globalThis.WebAssembly;'})
            driver.get(self.url)
            WebDriverWait(driver, 10).until(lambda d: d.find_element(By.ID, 'error').is_displayed())
            self.assertIn('no WebAssembly', driver.find_element(By.ID, 'error-text').text)
        finally:
            driver.quit()
            profile.cleanup()

    def test_host_without_isolation_gets_the_single_threaded_engine(self):
        server, url = self.serve('--plain')
        try:
            self.driver.get(url)
            self.wait_for(lambda d: d.execute_script('return document.body.dataset.engine') == 'ready', 15)
            self.assertEqual(self.driver.execute_script('return document.body.dataset.build'), 'single')
            self.el('tab-analyse').click()
            self.el('analyse').click()
            self.wait_for(lambda d: self.depth() >= 6, 10)
            self.el('analyse').click()
            self.wait_for(lambda d: self.el('analyse').get_attribute('data-running') == 'false', 2)
        finally:
            server.terminate()
            server.wait()
            server.stdout.close()

    def test_phone_screen(self):
        self.driver.set_window_size(390, 844)
        time.sleep(0.3)
        width = self.driver.execute_script('return document.documentElement.clientWidth')
        scroll = self.driver.execute_script('return document.documentElement.scrollWidth')
        self.assertLessEqual(scroll, width, 'the page scrolls sideways on a phone')
        board = self.el('board').rect
        self.assertGreater(board['width'], 0.85 * width)
        self.assertLessEqual(board['x'] + board['width'], width)
        self.shot('phone')


if __name__ == '__main__':
    unittest.main(verbosity=2)
