#pragma once

// VLX_CLONES: a function built twice, for AVX2 and for any x86-64, the one to run
// picked at load time. AVX2 alone (no FMA), so that every lane rounds as in the
// plain form on every machine. GCC builds only: the sanitizer and fuzz builds
// (clang) keep the plain form.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__has_attribute)
#if __has_attribute(target_clones) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define VLX_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef VLX_CLONES
#define VLX_CLONES
#endif
