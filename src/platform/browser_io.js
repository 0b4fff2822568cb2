// The engine's UCI text in the browser and under Node, put in front of the generated
// loader. In a Web Worker each message is one command line and each engine line goes
// back as one message; under Node the lines come from standard input and go to standard
// output. The queue is read by stdin_browser.cpp through browser_io_lib.js.
var quorvikInput = {
  chunks: [],       // Uint8Arrays not yet taken, oldest first
  ended: false,     // no further input will come
  waiter: null,     // resumes an engine that waits for input
  listening: false, // Node's standard input is read only once the engine asks for it
  encoder: new TextEncoder(),

  push: function (bytes) {
    if (bytes.length) quorvikInput.chunks.push(bytes);
    quorvikInput.wake();
  },
  end: function () {
    quorvikInput.ended = true;
    quorvikInput.wake();
  },
  wake: function () {
    var w = quorvikInput.waiter;
    quorvikInput.waiter = null;
    if (w) w();
  },
  // Lines that arrive before the engine has started wait in the queue.
  listen: function () {
    if (quorvikInput.listening) return;
    quorvikInput.listening = true;
    if (typeof process === 'object' && process.stdin && typeof window === 'undefined' && typeof importScripts !== 'function') {
      process.stdin.on('data', function (b) { quorvikInput.push(new Uint8Array(b.buffer, b.byteOffset, b.length)); });
      process.stdin.on('end', quorvikInput.end);
      process.stdin.on('error', quorvikInput.end);
    }
  },
};

// One turn of the event loop, without the 4 ms that browsers add to nested timers.
var quorvikYield = (function () {
  if (typeof setImmediate === 'function') return setImmediate;
  if (typeof MessageChannel === 'function') {
    var channel = new MessageChannel(), pending = [];
    channel.port1.onmessage = function () { pending.shift()(); };
    return function (f) { pending.push(f); channel.port2.postMessage(0); };
  }
  return function (f) { setTimeout(f, 0); };
})();

if (typeof importScripts === 'function') {
  // A Web Worker: a message is a command line (a string); anything else is not UCI.
  self.onmessage = function (e) {
    if (typeof e.data !== 'string') return;
    quorvikInput.push(quorvikInput.encoder.encode(e.data + '\n'));
  };
  Module['print'] = function (line) { postMessage(line); };
  Module['printErr'] = function (line) { console.error(line); };
  quorvikInput.listening = true;
}

// A run of main that suspended at least once ends inside a resumed call, where the
// generated loader does not call exit itself: without this, a Node engine would wait for
// the end of its input after quit, and a worker would never close.
Module['postRun'] = [function () {
  if (typeof Asyncify !== 'object' || !Asyncify.currData) return;
  Asyncify.whenDone().then(function (code) {
    try {
      exit(code);
    } catch (e) {
      if (!(e instanceof ExitStatus)) throw e;
    }
  });
}];
