// The game's own script before emscripten's: its instantiation of the WebAssembly, with a
// failure shown in the page's error box (emscripten's leaves the page saying "Loading" for
// ever). Without streaming (a server that does not send application/wasm), the bytes are
// compiled whole.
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
