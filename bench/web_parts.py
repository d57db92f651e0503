#!/usr/bin/python3
"""Where the browser build's start-up goes: the page's way to its first menu frame split into
parts, first visit and loaded again, beside the bare page's, in headless Chromium on SwiftShader.

A script injected before the page's own wraps the browser's entry points the start-up goes
through and notes when each is called and returns (ms from navigation start): the fetches and
XMLHttpRequests (with the resource timing of each file: from the HTTP cache or not), the
WebAssembly compile and instantiation, IndexedDB's opening, the WebGL2 context's creation, the
shaders' compile and link (their sum, synchronous calls into the GPU process), texture uploads,
and each animation-frame callback. Prints one block per load, medians over RUNS browsers.

  web_parts.py PAGE_DIR BARE_DIR SIZE RUNS
  web_parts.py --profile PAGE_DIR BARE_DIR SIZE TOP
"""

import statistics
import sys

import web_bench

# Wraps the entry points; each note is [name, start, end] in window.__vantrelParts.
HOOKS = r"""
(() => {
  const notes = window.__vantrelParts = [];
  const now = () => performance.now();
  const note = (name, start) => notes.push([name, start, now()]);
  const wrapAsync = (owner, key, name) => {
    const original = owner[key];
    if (!original) return;
    owner[key] = function (...args) {
      const start = now();
      const result = original.apply(this, args);
      const label = typeof name === 'function' ? name(args) : name;
      if (result && result.then) result.then(() => note(label, start), () => note(label + ' (failed)', start));
      else note(label, start);
      return result;
    };
  };
  wrapAsync(WebAssembly, 'instantiateStreaming', 'wasm instantiateStreaming');
  wrapAsync(WebAssembly, 'compileStreaming', 'wasm compileStreaming');
  wrapAsync(WebAssembly, 'instantiate', 'wasm instantiate');
  wrapAsync(WebAssembly, 'compile', 'wasm compile');
  wrapAsync(window, 'fetch', (args) => 'fetch ' + String(args[0]).split('/').pop());
  const open = XMLHttpRequest.prototype.open;
  XMLHttpRequest.prototype.open = function (method, url, ...rest) {
    this.__vantrelUrl = String(url).split('/').pop();
    return open.call(this, method, url, ...rest);
  };
  const send = XMLHttpRequest.prototype.send;
  XMLHttpRequest.prototype.send = function (...args) {
    const start = now();
    this.addEventListener('loadend', () => note('xhr ' + this.__vantrelUrl, start));
    return send.apply(this, args);
  };
  const idbOpen = IDBFactory.prototype.open;
  IDBFactory.prototype.open = function (...args) {
    const start = now();
    const request = idbOpen.apply(this, args);
    request.addEventListener('success', () => note('indexedDB open', start));
    request.addEventListener('error', () => note('indexedDB open (failed)', start));
    return request;
  };
  const transaction = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (...args) {
    const start = now();
    const tx = transaction.apply(this, args);
    tx.addEventListener('complete', () => note('indexedDB transaction ' + args[1], start));
    return tx;
  };
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (...args) {
    const start = now();
    const result = getContext.apply(this, args);
    note('getContext ' + args[0], start);
    return result;
  };
  const sums = window.__vantrelSums = {};
  const SLOW_CALL_MS = 3;
  const sum = (proto, key, name) => {
    const original = proto[key];
    proto[key] = function (...args) {
      const start = now();
      const result = original.apply(this, args);
      const entry = sums[name] = sums[name] || [0, 0, start];
      const took = now() - start;
      entry[0] += took;
      entry[1] += 1;
      // A call that waited on the GPU process is noted on its own.
      if (took >= SLOW_CALL_MS) note(`${name} #${entry[1]}`, start);
      return result;
    };
  };
  const gl = WebGL2RenderingContext.prototype;
  for (const key of Object.getOwnPropertyNames(gl)) {
    const d = Object.getOwnPropertyDescriptor(gl, key);
    if (typeof d.value === 'function' && key !== 'constructor') {
      sum(gl, key, key.startsWith('draw') ? 'draw calls' : key);
    }
  }
  // The page's Module: the runtime is ready and main is called right after onRuntimeInitialized.
  let module;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get() { return module; },
    set(value) {
      module = value;
      const ready = value && value.onRuntimeInitialized;
      if (value && !value.__vantrelWrapped) {
        value.__vantrelWrapped = true;
        value.onRuntimeInitialized = function (...args) {
          note('main called', now());
          if (ready) return ready.apply(this, args);
        };
      }
    },
  });
  const raf = window.requestAnimationFrame;
  let frame = 0;
  window.requestAnimationFrame = function (callback) {
    return raf.call(this, (t) => {
      const start = now();
      const index = ++frame;
      try {
        callback(t);
      } finally {
        if (index <= 3) note('animation frame ' + index, start);
      }
    });
  };
})();
"""

LOADS = ("first visit", "loaded again")


def load_parts(browser, url, mark):
    """The notes of one load: {name: (start, end)} in ms from navigation start."""
    if browser.load(url, mark) is None:
        return None
    page = browser.driver.execute_script("""
      const nav = performance.getEntriesByType('navigation')[0];
      return {
        notes: window.__vantrelParts,
        sums: window.__vantrelSums,
        marks: performance.getEntriesByType('mark').map(e => [e.name, e.startTime]),
        resources: performance.getEntriesByType('resource').map(e => [
          e.name.split('/').pop(), e.fetchStart, e.responseStart, e.responseEnd, e.transferSize]),
        navigation: [nav.responseStart, nav.responseEnd, nav.domInteractive, nav.transferSize],
      };""")
    parts = {}
    nav = page["navigation"]
    parts["document response (%s)" % ("cache" if nav[3] == 0 else "network")] = (nav[0], nav[1])
    parts["document interactive"] = (nav[2], nav[2])
    fetched = {}
    for name, start, _first_byte, end, transfer in page["resources"]:
        # A file fetched twice (a preload its request did not take) is listed twice.
        fetched[name] = fetched.get(name, 0) + 1
        times = "" if fetched[name] == 1 else f", fetch {fetched[name]}"
        parts[f"resource {name} ({'cache' if transfer == 0 else 'network'}{times})"] = (start, end)
    for name, start, end in page["notes"]:
        parts.setdefault(name, (start, end))
    for name, (total, count, first) in page["sums"].items():
        parts[f"sum of {name} x{count}"] = (first, first + total)
    for name, at in page["marks"]:
        parts["mark " + name] = (at, at)
    return parts


def profile_reload(browser, url, mark, top):
    """Loads the page again under the DevTools CPU profiler; prints the functions with the most
    samples up to the mark, by self time and by time inside them (callees included)."""
    browser.load(url, mark)
    browser.driver.get("about:blank")
    browser.driver.execute_cdp_cmd("Profiler.enable", {})
    browser.driver.execute_cdp_cmd("Profiler.setSamplingInterval", {"interval": 200})
    browser.driver.execute_cdp_cmd("Profiler.start", {})
    at = browser.load(url, mark)
    profile = browser.driver.execute_cdp_cmd("Profiler.stop", {})["profile"]
    nodes = {n["id"]: n for n in profile["nodes"]}
    parent = {}
    for n in profile["nodes"]:
        for child in n.get("children", []):
            parent[child] = n["id"]

    def name(node):
        frame = node["callFrame"]
        return f"{frame['functionName'] or '(anonymous)'} {frame['url'].split('/')[-1]}"

    self_ms, inside_ms = {}, {}
    for node_id, delta in zip(profile["samples"], profile["timeDeltas"]):
        ms = delta / 1000.0
        node = nodes[node_id]
        self_ms[name(node)] = self_ms.get(name(node), 0.0) + ms
        seen, walk = set(), node_id
        while walk is not None:
            label = name(nodes[walk])
            if label not in seen:
                seen.add(label)
                inside_ms[label] = inside_ms.get(label, 0.0) + ms
            walk = parent.get(walk)
    print(f"\nprofile of the page loaded again (menu at {at} ms): self time")
    for label, ms in sorted(self_ms.items(), key=lambda kv: -kv[1])[:top]:
        print(f"  {ms:7.1f} ms  {label}")
    print("time inside (callees included)")
    for label, ms in sorted(inside_ms.items(), key=lambda kv: -kv[1])[:top]:
        print(f"  {ms:7.1f} ms  {label}")


def main(argv):
    if len(argv) == 6 and argv[1] == "--profile":
        size = tuple(int(n) for n in argv[4].split("x"))
        browser = web_bench.Browser(size)
        try:
            profile_reload(browser, web_bench.serve(argv[2]), web_bench.MENU_MARK, int(argv[5]))
        finally:
            browser.close()
        return 0

    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    page, bare, size_arg, runs = argv[1], argv[2], argv[3], int(argv[4])
    size = tuple(int(n) for n in size_arg.split("x"))
    game_url, bare_url = web_bench.serve(page), web_bench.serve(bare) + "bare.html"
    kept = {}
    for _ in range(runs):
        for kind, url, mark in (("game", game_url, web_bench.MENU_MARK),
                                ("bare", bare_url, web_bench.BARE_MARK)):
            browser = web_bench.Browser(size)
            try:
                browser.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                               {"source": HOOKS})
                for load in LOADS:
                    parts = load_parts(browser, url, mark)
                    browser.driver.get("about:blank")
                    if parts is None:
                        print(f"web_parts: {kind}, {load}: no mark", file=sys.stderr)
                        continue
                    for name, span in parts.items():
                        kept.setdefault((kind, load), {}).setdefault(name, []).append(span)
            finally:
                browser.close()
    for (kind, load), parts in kept.items():
        print(f"\n{kind}, {load}, {size_arg} (ms from navigation start: start .. end = length,"
              f" medians of up to {runs})")
        rows = []
        for name, spans in parts.items():
            start = statistics.median(s for s, _ in spans)
            end = statistics.median(e for _, e in spans)
            length = statistics.median(e - s for s, e in spans)
            rows.append((start, end, length, name, len(spans)))
        for start, end, length, name, count in sorted(rows):
            print(f"  {start:8.1f} .. {end:8.1f} = {length:7.1f}  {name}"
                  + ("" if count == runs else f"  [{count} runs]"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
