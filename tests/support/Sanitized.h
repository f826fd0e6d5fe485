#pragma once
// PLUME_SANITIZED is defined when the tests are built with AddressSanitizer, ThreadSanitizer or
// MemorySanitizer (GCC names the first two by macros, Clang by __has_feature). Such a build
// reserves far more address space than a limit on it would leave, so tests that run a child
// under an address-space limit skip themselves there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PLUME_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define PLUME_SANITIZED 1
#endif
#endif
