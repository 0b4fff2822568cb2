// The engine's UCI text in the threaded build, put in front of the generated loader. As
// in the single-threaded build, a worker message is one command line and each engine line
// goes back as one message, and under Node the lines are standard input and output. Here
// the engine's main runs on a thread of its own, so each line goes straight into its
// queue in shared memory (stdin_browser_threads.cpp).
var quorvikLines = {
  early: [],   // Uint8Arrays that arrived before the runtime was up
  ended: false,
  ready: false,
  encoder: new TextEncoder(),

  push: function (bytes) {
    if (!quorvikLines.ready) { quorvikLines.early.push(bytes); return; }
    if (!bytes.length) return;
    var p = _malloc(bytes.length);
    HEAPU8.set(bytes, p);
    _quorvik_input_push(p, bytes.length);
    _free(p);
  },
  end: function () {
    if (!quorvikLines.ready) { quorvikLines.ended = true; return; }
    _quorvik_input_end();
  },
};

// The loader also runs in each search thread's worker, which has no input to deliver; this
// file comes before the loader's own flag for it.
if (!Module['ENVIRONMENT_IS_PTHREAD']) {
  Module['preRun'] = [function () {
    addOnInit(function () {
      // The engine threads' output, printed here as it comes, and whatever is left when
      // the program ends (browser_io_threads_lib.js).
      quorvikOutput.listen();
      addOnExit(quorvikOutput.flush);
      quorvikLines.ready = true;
      quorvikLines.early.forEach(quorvikLines.push);
      quorvikLines.early = [];
      if (quorvikLines.ended) quorvikLines.end();
    });
  }];
  if (typeof importScripts === 'function') {
    self.onmessage = function (e) {
      if (typeof e.data !== 'string') return;
      quorvikLines.push(quorvikLines.encoder.encode(e.data + '\n'));
    };
    Module['print'] = function (line) { postMessage(line); };
    Module['printErr'] = function (line) { console.error(line); };
  } else if (typeof process === 'object' && process.stdin && typeof window === 'undefined') {
    process.stdin.on('data', function (b) { quorvikLines.push(new Uint8Array(b.buffer, b.byteOffset, b.length)); });
    process.stdin.on('end', quorvikLines.end);
    process.stdin.on('error', quorvikLines.end);
  }
}
