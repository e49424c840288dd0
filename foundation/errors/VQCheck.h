#pragma once
// Checks of facts the code relies on that no type can state: a cached flag that must
// agree with what it caches, a layout a look-ahead depends on. A failed check is a fault
// of this program, never of its input (input is refused with an exception and a cause
// code): it reports the condition, file and line on the standard error and aborts.
//
// VQ_CHECK(condition) checks in every build: for facts whose failure would go on to do
// harm, cheap to test. VQ_DCHECK(condition) checks where VQ_DEBUG_CHECKS is on (the
// debug and the sanitizer builds) and otherwise compiles to nothing, the condition not
// evaluated: for checks that recompute what a hot path keeps, too dear for a release.
// Layout facts the compiler can see are static_asserts instead.

#if !defined(VQ_DEBUG_CHECKS) && !defined(NDEBUG)
#define VQ_DEBUG_CHECKS 1
#endif

[[noreturn]] void VQCheckFailed(const char* condition, const char* file, int line) noexcept;

#define VQ_CHECK(condition) \
    (__builtin_expect(static_cast<bool>(condition), 1) ? void(0) : VQCheckFailed(#condition, __FILE__, __LINE__))

#if VQ_DEBUG_CHECKS
#define VQ_DCHECK(condition) VQ_CHECK(condition)
#define VQ_DCHECK_IS_ON 1
#else
// Still compiled (names in it stay checked), never run.
#define VQ_DCHECK(condition) static_cast<void>(sizeof(static_cast<bool>(condition)))
#define VQ_DCHECK_IS_ON 0
#endif
