#pragma once
// Whether a run of records (a function's body) can name "super" or its call's
// "arguments": not when its records only compute on the stack, registers and members
// of objects, call methods, and look up variables or call functions only by a constant
// plain name (or "this") that the Push right before gives, as a text or as an entry
// of pool, and when every branch lands on the start of a record other than such a
// lookup (so that the records met by stepping are the records listed here, with those
// names on top). Such a body makes no closure either: a call of it needs neither its
// home nor its arguments kept.
//
// pool is the loaded pool of the block the body runs with, which never changes once
// loaded; null when there is none yet (a pool entry then counts as a name looked up).

#include <cstdint>

class VQActionBlock;

bool VQActionBodyResolvesNoNames(const uint8_t* bytes, int length, const VQActionBlock* pool = nullptr);

// How many registers, from 0, a run of records (a function's body) can store to: one
// more than the highest register a StoreRegister names, 0 when none does. Registers at
// or above the answer keep what the call put there. kAnyRegister when the run could
// store where no StoreRegister names (a Try's catch register) or could reach bytes
// that the records listed here do not start at (a branch, the end of a With or the
// skip past a function body landing inside a record).
constexpr int kAnyRegister = 256;
int VQActionBodyRegisterStoreLimit(const uint8_t* bytes, int length);

// Whether a run of records (a function's body) only computes on the operand stack and
// its registers: pushes, register stores, arithmetic, comparisons, logic, conversions,
// branches and Return, every branch landing on the start of a record listed here (or
// outside the run). Such a body reads neither this nor a name, calls nothing and makes
// no object or closure: a call of it needs its registers, its stack and its block alone.
bool VQActionBodyOnlyComputes(const uint8_t* bytes, int length);
