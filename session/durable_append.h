// SPDX-License-Identifier: Apache-2.0
#pragma once
// Appending whole lines to a log file so that a row is either all there or not there.

#include <filesystem>
#include <functional>
#include <string_view>

namespace boramsol {

// Called just before the one write that appends, once its place is known: the offset
// in the file at which its bytes will begin, and those bytes. Returning false gives
// the append up with nothing written.
using BeforeAppend = std::function<bool(long long offset, std::string_view bytes)>;

// Appends `lines` to `file` in a single write, preceded by `header_if_new` when this
// call is the one that creates the file (an existing file, even an empty one, gets no
// header). A file whose last line lost its line end (a hand edit, a torn write) gets
// it first, in the same write, so that the new lines never run on from it. The data is flushed to the disk before it returns true. A new file comes
// into being with its header and lines already in it (written beside it, then given
// its name), so a program appending at the same moment never writes ahead of the header.
//
// On any failure it returns false and leaves nothing of its own behind: a file it
// created is removed again, and after a short write the file is cut back to where
// its bytes began (unless other bytes already follow them). Only regular files are
// written to; a folder, a device or a pipe in the file's place counts as a failure.
// Programs appending with this function take turns (a lock on the file), so the
// offset handed to `before_write` is where the bytes land.
// Never throws.
bool append_whole_lines(const std::filesystem::path& file, std::string_view header_if_new,
                        std::string_view lines, const BeforeAppend& before_write = {}) noexcept;

}  // namespace boramsol
