// The program-binary cache: linked programs kept in a store of binaries, so that a later run
// loads them instead of compiling them again.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "gl/gl_api.h"
#include "gl/program_binaries.h"

namespace vantrel::gl {

// The program binary formats the context hands out and takes back; none where it has no program
// binaries at all.
std::vector<GLint> ProgramBinaryFormats();

// The driver's string for GL_VENDOR, GL_RENDERER, GL_VERSION or GL_SHADING_LANGUAGE_VERSION, as
// glGetString gives it (nullptr: none).
using TDriverStrings = const char* (*)(GLenum what);

// The current context's strings, through glGetString.
const char* CurrentDriverString(GLenum what);

// What a stored program must have been made from: the driver's four strings, and these sources,
// in order. A driver update or a changed shader makes every older entry stale.
std::uint64_t EntryKey(TDriverStrings driverString,
                       std::initializer_list<std::string_view> sources);

// The program stored under `name` for `key`, or 0 when there is none the driver takes (missing,
// damaged, stale, of a format not in `formats`, or refused).
GLuint LoadProgram(IProgramBinaries& binaries, const char* name, std::uint64_t key,
                   const std::vector<GLint>& formats);

// Saves the linked `program`'s binary under `name` for `key`; does nothing when the driver gives
// no binary.
void SaveProgram(IProgramBinaries& binaries, const char* name, std::uint64_t key, GLuint program);

}  // namespace vantrel::gl
