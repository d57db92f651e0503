// Whole-file reading with a size limit, and replacement of a file in one step that also clears
// away the temporary files of replacements that were cut short.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/file_layer.h"
#include "base/file_status.h"

namespace vantrel {

// The bytes of the regular file at `path`. `missing` when there is no such file; `failed` when
// it cannot be read or is no regular file (a folder, a pipe: never waited on); `tooLarge` when
// it holds more than `maxBytes`.
TFileContents ReadWholeFile(IFileLayer& files, const std::string& path, std::size_t maxBytes);

// Puts `contents` in place of the file at `path`, creating it if need be: writes a temporary
// file ".NAME.vantrel-tmp-XXXXXX" in the same folder, flushes it to disk, renames it over the old
// one and flushes the folder, so that a reader, even after a crash or a kill at any moment, finds
// the old file or the new one, whole. Whatever had the name before (a link, a pipe) is replaced,
// never followed or opened. The new file keeps the old one's permission bits. `failed` when that
// cannot be done, with errno saying why; the old file is then left as it was and the temporary
// file removed. After a successful replacement the temporary files that earlier replacements of
// the same file left behind when they were killed are removed; nothing else in the folder is.
TFileStatus ReplaceWholeFile(IFileLayer& files, const std::string& path, std::string_view contents);

// The same for contents too large to hold at once: `write` is given the open temporary file and
// writes the new contents into it, returning false (errno set) when it cannot.
TFileStatus ReplaceFileWith(IFileLayer& files, const std::string& path,
                            const std::function<bool(int fd)>& write);

// Writes all of `bytes` to `fd`, going on after interruptions and partial writes. False, with
// errno set, when a write fails or takes nothing.
bool WriteAll(IFileLayer& files, int fd, std::string_view bytes);

// Whether `entry` is a name that the replacement of the file `fileName` gives its temporary
// file: "." + fileName + ".vantrel-tmp-" and six letters or digits. A name that no person would
// choose, so that the clearing away of left-overs never takes a file of the user's own (a
// ".score.txt.backup" beside the list).
bool IsTemporaryNameOf(std::string_view entry, std::string_view fileName);

}  // namespace vantrel
