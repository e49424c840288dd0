#pragma once
// The two kinds of non-local exit of the script engine.
//
// VQActionFault stops the engine's current top-level run: a limit was reached (time,
// recursion, memory) or a record is unusable. The run is abandoned, the fault is
// reported through the engine's report sink, and the player goes on.
//
// VQActionThrow is a script's own throw: it carries the thrown value to the nearest
// Try record; at the top level it is reported as an uncaught exception.

#include <exception>
#include <string>

#include "script/value/VQRenderActionObject.h"

class VQActionFault : public std::exception {
public:
    enum Kind { kTimeLimit, kRecursionLimit, kMemoryLimit, kStackLimit, kActionLimit };
    VQActionFault(Kind kind, std::string message) : m_kind(kind), m_message(std::move(message)) {}
    Kind GetKind() const { return m_kind; }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    Kind m_kind;
    std::string m_message;
};

class VQActionThrow : public std::exception {
public:
    explicit VQActionThrow(const VQRenderActionObject& value) : m_value(value) {}
    const VQRenderActionObject& GetValue() const { return m_value; }
    const char* what() const noexcept override { return "script exception"; }

private:
    VQRenderActionObject m_value;
};

// Limits on what one run may build: longer texts or more objects stop the run with a
// memory fault instead of exhausting the process.
constexpr int kActionMaxStringLength = 1 << 23;
constexpr int kActionMaxArrayLength = 1 << 20;
// Script objects one top-level run may add to the heap.
constexpr size_t kActionMaxObjectsPerRun = size_t(1) << 21;

// Raises the memory fault when a text of that length may not be built.
void VQActionCheckStringLength(long long length);
