// The folder whose files the browser keeps in IndexedDB between visits (the high scores), shared
// by every tab of the game.
#pragma once

#include <functional>
#include <string>

namespace vantrel {

inline constexpr const char* kSavedFolder = "/saved";

// Mounts the folder on IndexedDB and starts filling it with what was saved there; returns at once.
// Until it is filled, nothing may read or write it. The page marks its end with the performance
// mark "vantrel-saved-folder-loaded".
void StartSavedFolderLoad();

// Whether the folder is not filled yet (also before StartSavedFolderLoad).
bool SavedFolderLoading();

// Why the folder could not be filled from IndexedDB (then the game has it empty); empty when it
// was filled or is still loading.
std::string SavedFolderLoadFailure();

// Saves the folder to IndexedDB without losing what other tabs saved meanwhile: under the page's
// Web Lock "vantrel-saved-folder", takes the files other tabs saved into the folder (syncfs from
// the database), calls `reapply` to make this tab's change again to what is now there, and saves
// the folder (syncfs to the database). `reapply` returns why it could not (empty: it could).
// `done` gets why the save failed, or an empty text, once it is over; the call returns at once.
void SaveFolderUnderLock(std::function<std::string()> reapply,
                         std::function<void(const std::string& failure)> done);

}  // namespace vantrel
