#pragma once
// The loops that bench_script times: each one as action bytes for our interpreter and
// as the same loop in JavaScript for the reference interpreter, with the same number of
// passes. In both, run() holds the loop; ours keeps the loop counter in register 1 of a
// DefineFunction2 body, the JavaScript a local variable.

#include <vector>

#include "script/testing/VQActionAssembler.h"

constexpr int kScriptLoopPasses = 20000;

struct VQScriptLoop {
    const char* name;
    // The whole program: defines run() and calls it once.
    VQActionAssembler program;
    // Defines run() (and whatever globals it uses); calling run() does one pass set.
    const char* javascript;
};

const std::vector<VQScriptLoop>& VQScriptLoops();
