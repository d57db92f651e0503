// Runs as vantrel.js starts. The WebAssembly is compiled while it streams in (instantiateStreaming,
// on the browser's background threads), and the folder kept in IndexedDB (the high scores) starts
// loading at once beside it, not after it; the folder holds main back until it is loaded. A
// failure to load the folder is kept for the game to report (Module.vantrelSavedFolderError); the
// game then starts with the folder empty.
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
