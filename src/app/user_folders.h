// Which folders keep the high-score list and the compiled shaders for this run of the program.
#pragma once

#include <string>

namespace vantrel {

// A program run from a folder that carries its data (a build tree or a copied game) keeps
// score.txt beside its executable. An installed program cannot write there, so it keeps it in
// $XDG_DATA_HOME/vantrel (an absolute XDG_DATA_HOME only, else ~/.local/share/vantrel, with the
// home folder from the password database when HOME is unset), which is created when missing.
// Returns the folder; on failure to create it, the folder all the same (the score file's own
// reports then name the problem).
std::string ChooseScoreFolder();

// The XDG rule alone, for the given environment values (null when unset) and the home folder the
// password database gives (null when it has none).
std::string XdgScoreFolder(const char* xdgDataHome, const char* home,
                           const char* passwordHome = nullptr);

// The compiled shader programs are a cache: $XDG_CACHE_HOME/vantrel, else ~/.cache/vantrel, by
// the same rules, wherever the program runs from; created when first written. Empty where
// there is no home folder at all: nothing is then kept.
std::string ChooseCacheFolder();
std::string XdgCacheFolder(const char* xdgCacheHome, const char* home,
                           const char* passwordHome = nullptr);

}  // namespace vantrel
