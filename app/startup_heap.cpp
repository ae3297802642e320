#include "app/startup_heap.h"

#include <cstdint>
#include <cstdlib>  // and with it, on glibc, __GLIBC__

#if defined(__GLIBC__) && defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace vordane {

#if defined(__GLIBC__) && defined(__linux__)

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// What the start-up allocates, the window's 2.5 MiB backing store included, with a huge page to spare
// for the alignment of the heap's start.
constexpr std::size_t kStartUpHeap = std::size_t{10} << 20;
// The heap's start below the first huge page, kept allocated for the process's life.
void* heapBelowHugePages = nullptr;

}  // namespace

// Every 4 KiB page that the start-up touches for the first time traps into the kernel once, and in a
// virtual machine such a trap costs about 11 µs: the heap and the window's backing store took ~1,900
// of them, a sixth of the start-up. A page of 2 MiB takes one trap.
//
// The thresholds are glibc's own upper bounds for the ones it adapts by itself (32 MiB on 64-bit
// systems, the trim threshold twice that): allocations as large as the backing store come from the
// heap rather than from a mapping of their own, and the heap keeps the free space the block below
// leaves, so that the huge-page range stays in place for what follows.
void PrepareStartUpHeap() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  void* block = std::malloc(kStartUpHeap);
  if (!block) return;
  const auto start = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t end = (start + kStartUpHeap) & ~(kHugePage - 1);
  // Without transparent huge pages this asks for nothing and the heap keeps its 4 KiB pages.
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
  std::free(block);
  // The heap's start up to the first huge page stays taken, and untouched: what follows is allocated
  // in huge pages. It costs address space, not memory.
  constexpr std::size_t kChunkHeader = 2 * sizeof(std::size_t);
  if (first - start > kChunkHeader) heapBelowHugePages = std::malloc(first - start - kChunkHeader);
}

#else

void PrepareStartUpHeap() {}

#endif

}  // namespace vordane
