// Standard output of the threaded browser build without waiting (stdout_browser_threads.cpp
// holds the ring): a write to descriptor 1 from an engine thread copies its bytes into the
// ring and wakes the main thread, which prints every whole line as Emscripten's own write
// would have. Every other write, and any from the main thread, takes the usual path, the
// main thread's, after the ring has been emptied so that the order stays. A browser
// without Atomics.waitAsync, which the main thread needs to be woken by a write, keeps the
// usual path for everything.
var quorvikOriginalFdWrite = LibraryManager.library.fd_write;

mergeInto(LibraryManager.library, {
  quorvik_fd_write_main: quorvikOriginalFdWrite,
  quorvik_fd_write_main__deps: LibraryManager.library.fd_write__deps,
  quorvik_fd_write_main__sig: 'iiiii',
  quorvik_fd_write_main__proxy: 'sync',

  $quorvikOutput: {
    ring: 0,
    partial: '',
    // Index of a field of the ring in HEAP32.
    at: function (field) { return (quorvikOutput.ring >> 2) + field; },
    init: function () {
      if (!quorvikOutput.ring) quorvikOutput.ring = _quorvik_output_ring();
    },
    // Main thread: print every whole line the ring holds, then wait for more.
    drain: function () {
      quorvikOutput.init();
      var head = Atomics.load(HEAP32, quorvikOutput.at(0));
      var tail = Atomics.load(HEAP32, quorvikOutput.at(1));
      var size = HEAP32[quorvikOutput.at(4)];
      var bytes = quorvikOutput.ring + 32;
      var text = quorvikOutput.partial;
      while (tail !== head) {
        var c = HEAPU8[bytes + (tail & (size - 1))];
        tail = (tail + 1) | 0;
        if (c === 10) {
          out(text);
          text = '';
        } else {
          text += String.fromCharCode(c);
        }
      }
      quorvikOutput.partial = text;
      Atomics.store(HEAP32, quorvikOutput.at(1), tail);
      Atomics.notify(HEAP32, quorvikOutput.at(1));
      return head;
    },
    // Main thread, at the end: the last line even without its newline.
    flush: function () {
      quorvikOutput.drain();
      if (quorvikOutput.partial) out(quorvikOutput.partial);
      quorvikOutput.partial = '';
    },
    // Main thread, at start-up and after each wake-up.
    listen: function () {
      if (typeof Atomics.waitAsync !== 'function') return;
      quorvikOutput.init();
      Atomics.store(HEAP32, quorvikOutput.at(3), 1);
      var head = quorvikOutput.drain();
      var wait = Atomics.waitAsync(HEAP32, quorvikOutput.at(0), head);
      if (wait.async) wait.value.then(quorvikOutput.listen);
      else setTimeout(quorvikOutput.listen, 0);
    },
    listening: function () {
      quorvikOutput.init();
      return Atomics.load(HEAP32, quorvikOutput.at(3)) === 1;
    },
    // An engine thread: copy and go on; wait only for room.
    write: function (iov, iovcnt) {
      quorvikOutput.init();
      var lock = quorvikOutput.at(2);
      while (Atomics.compareExchange(HEAP32, lock, 0, 1) !== 0) Atomics.wait(HEAP32, lock, 1);
      var size = HEAP32[quorvikOutput.at(4)];
      var bytes = quorvikOutput.ring + 32;
      var head = Atomics.load(HEAP32, quorvikOutput.at(0));
      var num = 0;
      for (var i = 0; i < iovcnt; i++) {
        var ptr = HEAPU32[(iov + 8 * i) >> 2];
        var len = HEAPU32[(iov + 8 * i + 4) >> 2];
        for (var j = 0; j < len; j++) {
          var tail;
          while (((head - (tail = Atomics.load(HEAP32, quorvikOutput.at(1)))) | 0) === size) {
            Atomics.store(HEAP32, quorvikOutput.at(0), head);
            Atomics.notify(HEAP32, quorvikOutput.at(0));
            Atomics.wait(HEAP32, quorvikOutput.at(1), tail);
          }
          HEAPU8[bytes + (head & (size - 1))] = HEAPU8[ptr + j];
          head = (head + 1) | 0;
        }
        num += len;
      }
      Atomics.store(HEAP32, quorvikOutput.at(0), head);
      Atomics.notify(HEAP32, quorvikOutput.at(0));
      Atomics.store(HEAP32, lock, 0);
      Atomics.notify(HEAP32, lock);
      return num;
    },
  },

  fd_write__deps: ['quorvik_fd_write_main', '$quorvikOutput'],
  fd_write__proxy: false,
  fd_write: function (fd, iov, iovcnt, pnum) {
    if (fd === 1 && ENVIRONMENT_IS_PTHREAD && quorvikOutput.listening()) {
      HEAPU32[pnum >> 2] = quorvikOutput.write(iov, iovcnt);
      return 0;
    }
    if (!ENVIRONMENT_IS_PTHREAD) quorvikOutput.drain();
    return _quorvik_fd_write_main(fd, iov, iovcnt, pnum);
  },
});
