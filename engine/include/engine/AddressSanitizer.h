#pragma once
// Whether this build runs under AddressSanitizer, for the pools that recycle memory
// themselves: gcc defines __SANITIZE_ADDRESS__, clang only answers __has_feature.
// A pool marks the blocks it holds free as poisoned, so a use after free is still caught.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_ASAN 1
#endif
#endif
#ifndef ENGINE_ASAN
#define ENGINE_ASAN 0
#endif

// Under the sanitizer the pools hand each object to the general heap (whose checks are
// fuller: red zones, a quarantine), unless a build asks for the pool itself to be checked.
#if ENGINE_ASAN && !defined(ENGINE_POOL_UNDER_ASAN)
#define ENGINE_POOLS 0
#else
#define ENGINE_POOLS 1
#endif

#if ENGINE_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace engine {

inline void poisonFreeBlock(void* block, std::size_t size) {
#if ENGINE_ASAN
    ASAN_POISON_MEMORY_REGION(block, size);
#else
    (void)block;
    (void)size;
#endif
}

inline void unpoisonBlock(void* block, std::size_t size) {
#if ENGINE_ASAN
    ASAN_UNPOISON_MEMORY_REGION(block, size);
#else
    (void)block;
    (void)size;
#endif
}

}  // namespace engine
