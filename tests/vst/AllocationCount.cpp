#include "AllocationCount.h"

#if defined(_WIN32) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// A DLL has its own runtime; the sanitizers keep the allocator to themselves.
long AllocationCount() {
  return -1;
}
#else
#include <atomic>
#include <cstddef>

// glibc's allocator under its own names: the C allocation functions of this program wrap it.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

long AllocationCount() {
  return gAllocations;
}

// operator new and every container of the plug-in end in these.
extern "C" {
void* malloc(size_t size) {
  ++gAllocations;
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  ++gAllocations;
  return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
  ++gAllocations;
  return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
  ++gAllocations;
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
  return memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
  *out = memalign(alignment, size);
  return *out ? 0 : 12;  // ENOMEM
}
void free(void* p) {
  __libc_free(p);
}
}
#endif
