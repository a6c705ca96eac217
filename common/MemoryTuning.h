#pragma once

namespace mtv {

// Keeps freed picture buffers (up to 32 MB each) in the allocator for the next photo instead of
// handing them back to the kernel: a collage allocates and frees a few megabytes per photo, and
// fresh pages from the kernel cost one page fault per 4 KB. Call once at the start of main.
void KeepPictureBuffersForReuse();

// Hands the memory freed by a finished collage (its photos, the pool's buffers) back to the
// system: kept for reuse it would count against the program while the result is shown and saved.
void ReturnFreedMemory();

} // namespace mtv
