// Runs as vantrel.js starts. Orders the page's start-up so that the slow steps overlap instead of
// following one another (each on a software renderer, page loaded again):
// - the WebAssembly is compiled while it streams in (instantiateStreaming, on the browser's
//   background threads);
// - the folder kept in IndexedDB (the high scores) starts loading at once, not after the
//   compile; it holds main back until it is loaded;
// - the canvas's WebGL2 context, whose making blocks the page while the browser's GPU process
//   sets it up (25 to 200 ms), is made while the compile, the folder and the data go on.
// A failure to load the folder is kept for the game to report (Module.vantrelSavedFolderError);
// the game then starts with the folder empty.
Module['preInit'] = Module['preInit'] || [];
Module['preInit'].push(function () {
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

// Makes the context the game asks for (TCanvasViewerBackend::Open, whose request then gets this
// one: the attributes must be the same), with a drawing buffer of the size the game gives the
// canvas (TCanvasViewerBackend::FitCanvas): a context resized afterwards makes its buffers again.
// Where none can be made, the game's own request fails too and says so.
Module.vantrelMakeContext = function () {
  const canvas = Module['canvas'];
  if (!canvas || Module.vantrelContextMade) return;
  Module.vantrelContextMade = true;
  const box = canvas.getBoundingClientRect();
  canvas.width = Math.round(box.width * window.devicePixelRatio);
  canvas.height = Math.round(box.height * window.devicePixelRatio);
  try {
    canvas.getContext('webgl2', {
      alpha: false, depth: true, stencil: false, antialias: false, premultipliedAlpha: true,
      preserveDrawingBuffer: true, powerPreference: 'default', failIfMajorPerformanceCaveat: false,
    });
  } catch (err) {
    // The game's own request meets the same failure and reports it.
  }
};

// emscripten's own instantiation, with the context made once the compile is under way. Without
// streaming (a server that does not send application/wasm), the bytes are compiled whole.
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
      Module.vantrelMakeContext();
      return streamed.catch(fromBytes);
    });
  } else {
    instantiating = fromBytes();
  }
  instantiating.then((result) => {
    Module.vantrelMakeContext();
    receiveInstance(result.instance, result.module);
  }, (reason) => {
    const text = 'The game could not be loaded from the server (' + url.split('/').pop() + ': ' +
      (reason && reason.message ? reason.message : reason) + ').';
    if (window.vantrelPage) window.vantrelPage.showError(text);
    abort(text);
  });
  return {};
};
