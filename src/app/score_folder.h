// Which folder keeps the high-score list for this run of the program.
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

}  // namespace vantrel
