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
    // The fields of OutputRing, as 32-bit words from its start, and where its bytes begin.
    HEAD: 0,
    TAIL: 1,
    LOCK: 2,
    LISTENING: 3,
    SIZE: 4,
    BYTES_OFFSET: 32,
    // Index of a field of the ring in HEAP32.
    at: function (field) { return (quorvikOutput.ring >> 2) + field; },
    init: function () {
      if (!quorvikOutput.ring) quorvikOutput.ring = _quorvik_output_ring();
    },
    // Main thread: print every whole line the ring holds, then wait for more.
    drain: function () {
      quorvikOutput.init();
      var head = Atomics.load(HEAP32, quorvikOutput.at(quorvikOutput.HEAD));
      var tail = Atomics.load(HEAP32, quorvikOutput.at(quorvikOutput.TAIL));
      var size = HEAP32[quorvikOutput.at(quorvikOutput.SIZE)];
      var bytes = quorvikOutput.ring + quorvikOutput.BYTES_OFFSET;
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
      Atomics.store(HEAP32, quorvikOutput.at(quorvikOutput.TAIL), tail);
      Atomics.notify(HEAP32, quorvikOutput.at(quorvikOutput.TAIL));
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
      Atomics.store(HEAP32, quorvikOutput.at(quorvikOutput.LISTENING), 1);
      var head = quorvikOutput.drain();
      var wait = Atomics.waitAsync(HEAP32, quorvikOutput.at(quorvikOutput.HEAD), head);
      if (wait.async) wait.value.then(quorvikOutput.listen);
      else setTimeout(quorvikOutput.listen, 0);
    },
    listening: function () {
      quorvikOutput.init();
      return Atomics.load(HEAP32, quorvikOutput.at(quorvikOutput.LISTENING)) === 1;
    },
    // An engine thread: copy and go on; wait only for room.
    write: function (iov, iovcnt) {
      quorvikOutput.init();
      var lock = quorvikOutput.at(quorvikOutput.LOCK);
      while (Atomics.compareExchange(HEAP32, lock, 0, 1) !== 0) Atomics.wait(HEAP32, lock, 1);
      var size = HEAP32[quorvikOutput.at(quorvikOutput.SIZE)];
      var bytes = quorvikOutput.ring + quorvikOutput.BYTES_OFFSET;
      var head = Atomics.load(HEAP32, quorvikOutput.at(quorvikOutput.HEAD));
      var num = 0;
      for (var i = 0; i < iovcnt; i++) {
        var ptr = HEAPU32[(iov + 8 * i) >> 2];
        var len = HEAPU32[(iov + 8 * i + 4) >> 2];
        for (var j = 0; j < len; j++) {
          var tail;
          while (((head - (tail = Atomics.load(HEAP32, quorvikOutput.at(quorvikOutput.TAIL)))) | 0) === size) {
            Atomics.store(HEAP32, quorvikOutput.at(quorvikOutput.HEAD), head);
            Atomics.notify(HEAP32, quorvikOutput.at(quorvikOutput.HEAD));
            Atomics.wait(HEAP32, quorvikOutput.at(quorvikOutput.TAIL), tail);
          }
          HEAPU8[bytes + (head & (size - 1))] = HEAPU8[ptr + j];
          head = (head + 1) | 0;
        }
        num += len;
      }
      Atomics.store(HEAP32, quorvikOutput.at(quorvikOutput.HEAD), head);
      Atomics.notify(HEAP32, quorvikOutput.at(quorvikOutput.HEAD));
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
