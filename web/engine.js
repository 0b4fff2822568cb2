// The engine in its worker, driven by one job at a time. A job is a position, the options
// it needs and a go command; a new job stops the running search first and starts only
// once that search's bestmove has come, so no option or position ever reaches the engine
// during a search and a late bestmove is never taken for the new job's.
export class Engine {
  constructor(url, { onLine, onError } = {}) {
    this.onLine = onLine || (() => {});
    this.onError = onError || (() => {});
    this.options = {};        // name -> {type, default, min, max}
    this.sent = {};           // option values the engine has now
    this.current = null;      // the job whose search runs
    this.next = null;         // the job that waits for it to end
    this.ready = new Promise((resolve) => { this.resolveReady = resolve; });
    this.worker = new Worker(url);
    this.worker.onmessage = (e) => this.receive(String(e.data));
    this.worker.onerror = (e) => { e.preventDefault(); this.onError('the engine failed: ' + (e.message || 'worker error')); };
    this.post('uci');
  }

  post(line) { this.worker.postMessage(line); }

  receive(line) {
    this.onLine(line);
    if (line.startsWith('option name ')) {
      const m = /^option name (.+?) type (\S+)(?: default (.*?))?(?: min (-?\d+))?(?: max (-?\d+))?(?: var .*)?$/.exec(line);
      if (m) this.options[m[1]] = { type: m[2], default: m[3], min: Number(m[4]), max: Number(m[5]) };
    } else if (line === 'uciok') {
      this.resolveReady();
    } else if (line.startsWith('info ') && this.current && !this.current.stopping) {
      const info = parseInfo(line);
      if (info && this.current.onInfo) this.current.onInfo(info);
    } else if (line.startsWith('bestmove')) {
      const job = this.current;
      this.current = null;
      if (job && !job.cancelled && job.onBest) job.onBest(line.split(/\s+/)[1], job);
      if (job && job.onEnd) job.onEnd(job);
      this.startNext();
    }
  }

  // Runs job: {options: {name: value}, position: 'position ...', go: 'go ...', onInfo, onBest, onEnd}.
  run(job) {
    if (this.next && this.next.onEnd) this.next.onEnd(this.next);
    this.next = job;
    if (this.current) {
      this.current.cancelled = true;
      this.stop();
    } else this.startNext();
    return job;
  }

  // Stops the running search (its bestmove still ends it); a waiting job is dropped.
  stop() {
    if (!this.current) return;
    if (!this.current.stopping) {
      this.current.stopping = true;
      this.post('stop');
    }
  }

  cancel() {
    if (this.next && this.next.onEnd) this.next.onEnd(this.next);
    this.next = null;
    if (this.current) {
      this.current.cancelled = true;
      this.stop();
    }
  }

  startNext() {
    // Options are sent only by the names the engine listed, so the first job waits for them.
    if (!this.listed) {
      if (!this.waiting) {
        this.waiting = true;
        this.ready.then(() => { this.listed = true; this.startNext(); });
      }
      return;
    }
    const job = this.next;
    this.next = null;
    if (!job) return;
    this.current = job;
    for (const [name, value] of Object.entries(job.options || {})) {
      if (!(name in this.options) || this.sent[name] === String(value)) continue;
      this.post(`setoption name ${name} value ${value}`);
      this.sent[name] = String(value);
    }
    this.post(job.position);
    this.post(job.go);
    if (job.onStart) job.onStart(job);
  }
}

// The fields of an info line with a score: depth, multipv, score {cp|mate}, wdl, nps, pv.
export function parseInfo(line) {
  const t = line.split(/\s+/);
  const info = { multipv: 1 };
  for (let i = 1; i < t.length; i++) {
    switch (t[i]) {
      case 'depth': info.depth = Number(t[++i]); break;
      case 'seldepth': info.seldepth = Number(t[++i]); break;
      case 'multipv': info.multipv = Number(t[++i]); break;
      case 'nodes': info.nodes = Number(t[++i]); break;
      case 'nps': info.nps = Number(t[++i]); break;
      case 'time': info.time = Number(t[++i]); break;
      case 'score':
        info.score = { kind: t[i + 1], value: Number(t[i + 2]) };
        i += 2;
        if (t[i + 1] === 'lowerbound' || t[i + 1] === 'upperbound') info.bound = t[++i];
        break;
      case 'wdl': info.wdl = [Number(t[i + 1]), Number(t[i + 2]), Number(t[i + 3])]; i += 3; break;
      case 'pv': info.pv = t.slice(i + 1); i = t.length; break;
      case 'string': return null;
      default: break;
    }
  }
  return info.score && info.pv ? info : null;
}
