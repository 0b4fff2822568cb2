#!/usr/bin/env python3
"""Serves a folder on the loopback address with the headers of a cross-origin-isolated
page (what a threaded WebAssembly build needs), for the browser tests and for trying the
page by hand:  python3 tests/web/serve.py build-web/site [port] [--plain]
--plain leaves the two headers out, as a host that knows nothing of them does."""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    isolated = True
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.js': 'text/javascript', '.wasm': 'application/wasm', '.svg': 'image/svg+xml'}

    def end_headers(self):
        if self.isolated:
            self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
            self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        self.send_header('Cache-Control', 'no-store')
        super().end_headers()

    def log_message(self, *args):
        pass


def main():
    args = [a for a in sys.argv[1:] if a != '--plain']
    Handler.isolated = '--plain' not in sys.argv[1:]
    root = args[0] if args else '.'
    port = int(args[1]) if len(args) > 1 else 8000
    server = http.server.ThreadingHTTPServer(('127.0.0.1', port), functools.partial(Handler, directory=root))
    print(f'serving {root} on http://127.0.0.1:{server.server_address[1]}/', flush=True)
    server.serve_forever()


if __name__ == '__main__':
    main()
