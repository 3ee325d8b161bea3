#pragma once
// ZAV_ADDRESS_SANITIZER is 1 in a build whose memory accesses AddressSanitizer
// checks: GCC names that with a macro of its own, Clang answers it as a feature.
#if defined(__SANITIZE_ADDRESS__)
#define ZAV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZAV_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef ZAV_ADDRESS_SANITIZER
#define ZAV_ADDRESS_SANITIZER 0
#endif
