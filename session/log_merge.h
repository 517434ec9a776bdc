// SPDX-License-Identifier: Apache-2.0
#pragma once
// How one browser tab's copy of a practice log joins the stored log that every tab
// of the site shares. The log only ever grows: each tab loads the stored file, the
// game appends its rows to the tab's copy, and the tab then adds those rows to
// whatever the storage holds by then (other tabs may have added theirs meanwhile).
// Nothing stored is ever dropped or rewritten, and a row reaches the log once.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace boramsol {

// The stored log with the rows of `copy` that it lacks added at its end.
//
// `known` is how many leading bytes of `copy` the tab took from the storage (what
// it loaded or last merged); the rest are the rows the tab wrote since. When the
// stored log still begins with those bytes, exactly the rest is added, so two tabs
// that write identical rows (two games left in the same second) keep both. When it
// does not (the storage was cleared or lost meanwhile) or `known` is nullopt (a copy
// of unknown origin), every line of `copy` is added that the stored log does not
// hold as many times, in the copy's order.
//
// A copy begun on an empty storage starts with its own header line: it is not added
// again to a stored log that begins with the same line. A stored log whose last line
// lacks its line end gets CR LF before the added rows, so no row is glued to it.
// Every other byte is kept as it is.
std::string merge_log(std::string_view stored, std::string_view copy, std::optional<std::size_t> known);

}  // namespace boramsol
