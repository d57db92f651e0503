// Runs before the game's main, once the WebAssembly is ready: mounts the folder kept in
// IndexedDB (the high scores) and fills it with what was saved there, holding main back until it
// is loaded. (Started earlier, beside the WebAssembly's compile, a load that finished first wrote
// into a heap that did not exist yet.) A failure is kept for the game to report
// (Module.vantrelSavedFolderError); the game then starts with the folder empty.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  const folder = '/saved';
  FS.mkdir(folder);
  FS.mount(IDBFS, {}, folder);
  addRunDependency('vantrel-saved-folder');
  try {
    FS.syncfs(true, function (err) {
      if (err) Module.vantrelSavedFolderError = err.message || ('file system error ' + err.errno);
      removeRunDependency('vantrel-saved-folder');
    });
  } catch (err) {
    Module.vantrelSavedFolderError = String(err.message || err);
    removeRunDependency('vantrel-saved-folder');
  }
});

// emscripten's own instantiation, with a failure shown in the page's error box (emscripten's
// leaves the page saying "Loading" for ever). Without streaming (a server that does not send
// application/wasm), the bytes are compiled whole.
Module['instantiateWasm'] = function (imports, receiveInstance) {
  const url = wasmBinaryFile;
  const fromBytes = () => fetch(url, { credentials: 'same-origin' })
    .then((response) => {
      if (!response.ok) throw new Error('the server answered ' + response.status);
      return response.arrayBuffer();
    })
    .then((bytes) => WebAssembly.instantiate(bytes, imports));
  let instantiating;
  if (typeof WebAssembly.instantiateStreaming === 'function') {
    instantiating = fetch(url, { credentials: 'same-origin' }).then((response) => {
      const streamed = WebAssembly.instantiateStreaming(response, imports);
      return streamed.catch(fromBytes);
    });
  } else {
    instantiating = fromBytes();
  }
  makeContextEarly();
  instantiating.then((result) => {
    receiveInstance(result.instance, result.module);
  }, (reason) => {
    const text = 'The game could not be loaded from the server (' + url.split('/').pop() + ': ' +
      (reason && reason.message ? reason.message : reason) + ').';
    if (window.vantrelPage) window.vantrelPage.showError(text);
    abort(text);
  });
  return {};
};

// The WebGL2 context, made while the WebAssembly compiles (away from the page's thread) and not
// once the game's main runs: making it blocks the page for tens of milliseconds. The game's own
// request (src/web/canvas_backend.cpp) then gets this one, so the attributes are those it asks
// for, and the size is the one it gives the canvas: a new size costs as much again.
function makeContextEarly() {
  const canvas = Module['canvas'];
  if (!canvas) return;
  const box = canvas.getBoundingClientRect();
  canvas.width = Math.max(1, Math.round(box.width * window.devicePixelRatio));
  canvas.height = Math.max(1, Math.round(box.height * window.devicePixelRatio));
  canvas.getContext('webgl2', {
    alpha: false, depth: true, stencil: false, antialias: false, premultipliedAlpha: true,
    preserveDrawingBuffer: true, powerPreference: 'default', failIfMajorPerformanceCaveat: false,
  });
}
