#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>

// Committed pages read as zero and get physical memory when first touched, like an
// anonymous mapping. Large pages would need a privilege that users do not have.
void* table_memory_alloc(size_t bytes) {
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void table_memory_free(void* memory, size_t) {
  if (memory) VirtualFree(memory, 0, MEM_RELEASE);
}
#elif defined(__EMSCRIPTEN__)
#include <cstdlib>
#include <cstring>

// WebAssembly memory has no pages to map or give back: the table comes from the heap,
// which grows as needed, on a cache line as a mapping's page would put it, and free
// returns it there for the next table.
void* table_memory_alloc(size_t bytes) {
  constexpr size_t LINE = 64;
  const size_t rounded = (bytes + LINE - 1) / LINE * LINE;
  void* memory = std::aligned_alloc(LINE, rounded ? rounded : LINE);
  if (memory) std::memset(memory, 0, rounded);
  return memory;
}

void table_memory_free(void* memory, size_t) { std::free(memory); }
#else
#include <sys/mman.h>

#include <cstdint>

// Probes land anywhere in a table; with 2 MiB pages a 64 MiB table needs 32 TLB entries
// instead of 16384, which saves a page walk on most probes.
static constexpr size_t HUGE_PAGE_BYTES = size_t(2) << 20;

// An anonymous mapping is zero already and its pages are only touched when first written,
// so creating the default 64 MiB table at start-up costs nothing.
void* table_memory_alloc(size_t bytes) {
  const size_t align = bytes >= HUGE_PAGE_BYTES ? HUGE_PAGE_BYTES : 1;
  const size_t span = bytes + (align > 1 ? align : 0);
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  uintptr_t aligned = align > 1 ? (start + align - 1) & ~(uintptr_t(align) - 1) : start;
  // Give back the slack before and after the aligned block.
  if (aligned > start) munmap(raw, aligned - start);
  uintptr_t tail = aligned + bytes, end = start + span;
  if (end > tail) munmap(reinterpret_cast<void*>(tail), end - tail);
#if defined(MADV_HUGEPAGE)
  if (align > 1) madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(aligned);
}

void table_memory_free(void* memory, size_t bytes) {
  if (memory) munmap(memory, bytes);
}
#endif
