// Runs before the game's main: mounts the folder kept in IndexedDB (the high scores) and fills it
// with what was saved there, holding main back until it is loaded. A failure is kept for the game
// to report (Module.vantrelSavedFolderError); the game then starts with the folder empty.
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
