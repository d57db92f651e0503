// Saving the IndexedDB folder under a Web Lock, through IDBFS's syncfs.
#include "web/saved_folder.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <map>
#include <utility>

namespace vantrel {
namespace {

struct TSave {
  std::function<std::string()> reapply;
  std::function<void(const std::string&)> done;
  std::string reapplyFailure;
};

std::map<int, TSave>& Saves() {
  static std::map<int, TSave> saves;
  return saves;
}

// clang-format off
// Module.vantrelSavedFolder says whether the folder is filled and why it could not be.
EM_JS(void, StartFolderLoad, (const char* path), {
  const state = Module.vantrelSavedFolder = { loaded: false, error: "" };
  const finish = (error) => {
    state.error = error;
    state.loaded = true;
    performance.mark("vantrel-saved-folder-loaded");
  };
  try {
    const folder = UTF8ToString(path);
    FS.mkdir(folder);
    FS.mount(IDBFS, {}, folder);
    FS.syncfs(true, (err) => finish(err ? err.message || ("file system error " + err.errno) : ""));
  } catch (err) {
    finish(String(err.message || err));
  }
});

EM_JS(int, FolderLoading, (), {
  return Module.vantrelSavedFolder && Module.vantrelSavedFolder.loaded ? 0 : 1;
});

EM_JS(char*, LoadFailureText, (), {
  const text = (Module.vantrelSavedFolder && Module.vantrelSavedFolder.error) || "";
  const size = lengthBytesUTF8(text) + 1;
  const bytes = _malloc(size);
  stringToUTF8(text, bytes, size);
  return bytes;
});

// Without Web Locks (an address that is no secure context) the save goes ahead alone.
EM_JS(void, StartSave, (int id), {
  const sync = (populate) => new Promise((resolve, reject) => {
    FS.syncfs(populate, (err) => err ? reject(err) : resolve());
  });
  const describe = (err) => {
    if (err && err.message) return err.message;
    if (err && err.errno !== undefined) return "file system error " + err.errno;
    return String(err);
  };
  const save = async () => {
    try {
      await sync(true);
    } catch (err) {
      throw new Error("the scores other tabs saved could not be read (" + describe(err) + ")");
    }
    if (!_vantrel_web_reapply(id)) throw new Error("");
    try {
      await sync(false);
    } catch (err) {
      throw new Error("the browser refused to store them (" + describe(err) + ")");
    }
  };
  const locked = navigator.locks ? navigator.locks.request("vantrel-saved-folder", save) : save();
  locked.then(() => _vantrel_web_saved(id, 0), (err) => {
    const text = describe(err);
    const size = lengthBytesUTF8(text) + 1;
    const bytes = _malloc(size);
    stringToUTF8(text, bytes, size);
    _vantrel_web_saved(id, bytes);
    _free(bytes);
  });
});
// clang-format on

}  // namespace

void StartSavedFolderLoad() {
  StartFolderLoad(kSavedFolder);
}

bool SavedFolderLoading() {
  return FolderLoading() != 0;
}

std::string SavedFolderLoadFailure() {
  char* text = LoadFailureText();
  std::string failure(text);
  std::free(text);
  return failure;
}

void SaveFolderUnderLock(std::function<std::string()> reapply,
                         std::function<void(const std::string& failure)> done) {
  static int nextId = 1;
  const int id = nextId++;
  Saves()[id] = TSave{std::move(reapply), std::move(done), {}};
  StartSave(id);
}

}  // namespace vantrel

// Called by StartSave's script inside the lock: 1 when the change was made again, else 0 with the
// reason kept for vantrel_web_saved.
extern "C" EMSCRIPTEN_KEEPALIVE int vantrel_web_reapply(int id) {
  auto& saves = vantrel::Saves();
  const auto it = saves.find(id);
  if (it == saves.end()) return 0;
  it->second.reapplyFailure = it->second.reapply();
  return it->second.reapplyFailure.empty() ? 1 : 0;
}

// Called by StartSave's script when the save is over; `failure` null when it succeeded.
extern "C" EMSCRIPTEN_KEEPALIVE void vantrel_web_saved(int id, const char* failure) {
  auto& saves = vantrel::Saves();
  const auto it = saves.find(id);
  if (it == saves.end()) return;
  vantrel::TSave save = std::move(it->second);
  saves.erase(it);
  std::string why = failure == nullptr ? std::string() : std::string(failure);
  if (!save.reapplyFailure.empty()) why = save.reapplyFailure;
  if (save.done) save.done(why);
}
