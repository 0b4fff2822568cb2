// The functions stdin_browser.cpp imports; the queue they read is set up by browser_io.js.
mergeInto(LibraryManager.library, {
  quorvik_input_take: function (dst, room) {
    var q = quorvikInput;
    q.listen();
    var taken = 0;
    while (taken < room && q.chunks.length) {
      var c = q.chunks[0], n = Math.min(c.length, room - taken);
      HEAPU8.set(c.subarray(0, n), dst + taken);
      taken += n;
      if (n === c.length) q.chunks.shift();
      else q.chunks[0] = c.subarray(n);
    }
    if (taken === 0 && q.ended) return -1;
    return taken;
  },

  quorvik_input_wait: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      var q = quorvikInput;
      q.listen();
      if (q.chunks.length || q.ended) quorvikYield(wakeUp);
      else q.waiter = wakeUp;
    });
  },

  quorvik_input_yield: function () {
    return Asyncify.handleSleep(function (wakeUp) { quorvikYield(wakeUp); });
  },
});
