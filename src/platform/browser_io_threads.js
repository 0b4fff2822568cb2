// The engine's UCI text in the threaded build, put in front of the generated loader. As
// in the single-threaded build, a worker message is one command line and each engine line
// goes back as one message, and under Node the lines are standard input and output. Here
// the engine's main runs on a thread of its own, so each line goes straight into its
// queue in shared memory (stdin_browser_threads.cpp).
var quorvikLines = {
  waiting: [],  // Uint8Arrays not yet taken: before the runtime was up, or while the queue was full
  ended: false,
  endSent: false,
  ready: false,
  retry: null,  // the timer that offers them again
  encoder: new TextEncoder(),

  push: function (bytes) {
    if (bytes.length) quorvikLines.waiting.push(bytes);
    quorvikLines.offer();
  },
  end: function () {
    quorvikLines.ended = true;
    quorvikLines.offer();
  },
  // Hands over what waits, in order, as far as the engine's queue takes it; the rest is
  // offered again shortly, once the engine has read some. End of input follows the last byte.
  offer: function () {
    if (!quorvikLines.ready || quorvikLines.retry) return;
    var w = quorvikLines.waiting;
    while (w.length) {
      var bytes = w[0];
      var p = _malloc(bytes.length);
      HEAPU8.set(bytes, p);
      var taken = _quorvik_input_push(p, bytes.length);
      _free(p);
      if (taken < bytes.length) {
        w[0] = bytes.subarray(taken);
        quorvikLines.retry = setTimeout(function () { quorvikLines.retry = null; quorvikLines.offer(); }, 1);
        return;
      }
      w.shift();
    }
    if (quorvikLines.ended && !quorvikLines.endSent) {
      quorvikLines.endSent = true;
      _quorvik_input_end();
    }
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
      quorvikLines.offer();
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
