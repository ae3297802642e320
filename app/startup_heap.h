#pragma once
// The heap that the start-up grows into, prepared before anything is allocated.

namespace vordane {

// Where the C library and the kernel allow it (glibc on Linux with transparent huge pages on request),
// has the next few MiB of the heap backed by 2 MiB pages, and the main window's backing store come
// from the heap too; elsewhere does nothing. Call first thing in main().
void PrepareStartUpHeap();

}  // namespace vordane
