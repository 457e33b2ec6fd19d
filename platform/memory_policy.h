#pragma once

namespace kestrix::platform {

// How the process keeps the memory it frees. A run over a long list makes
// and frees tens of megabytes at a time (its plan, the identities of its
// items, the journal read back for an undo). Given back to the system at each
// free, as the C library does by default for large blocks, every next run
// asks for it again page by page, which costs as much as renaming thousands
// of items. Kept instead, the next run reuses it. Called once, before
// anything large is made.
void KeepFreedMemoryForReuse();

// Gives all the memory freed so far back to the system (after a large adding
// or removal, which leaves much more of it than a run would reuse).
void GiveBackFreedMemory();

}  // namespace kestrix::platform
