// The folder whose files the browser keeps in IndexedDB between visits (the high scores), shared
// by every tab of the game.
#pragma once

#include <functional>
#include <string>

namespace vantrel {

// Mounted on IndexedDB by web/pre.js and filled from it before main runs.
inline constexpr const char* kSavedFolder = "/saved";

// Why the page could not load the folder from IndexedDB before the game started (then it starts
// empty and saves nothing); empty when it loaded.
std::string SavedFolderLoadFailure();

// Saves the folder to IndexedDB without losing what other tabs saved meanwhile: under the page's
// Web Lock "vantrel-saved-folder", takes the files other tabs saved into the folder (syncfs from
// the database), calls `reapply` to make this tab's change again to what is now there, and saves
// the folder (syncfs to the database). `reapply` returns why it could not (empty: it could).
// `done` gets why the save failed, or an empty text, once it is over; the call returns at once.
void SaveFolderUnderLock(std::function<std::string()> reapply,
                         std::function<void(const std::string& failure)> done);

}  // namespace vantrel
