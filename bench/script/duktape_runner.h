#pragma once
// DuktapeRunner: the reference interpreter of the comparison (Debian's duktape, a
// bytecode interpreter for JavaScript). Compiles a program that defines run() once;
// Run() calls it.

#include <string>

struct duk_hthread;

class DuktapeRunner {
public:
    explicit DuktapeRunner(const char* program);
    ~DuktapeRunner();
    DuktapeRunner(const DuktapeRunner&) = delete;
    DuktapeRunner& operator=(const DuktapeRunner&) = delete;

    // The compile error, or empty.
    const std::string& GetError() const { return m_error; }
    // Calls run(); false when it threw.
    bool Run();

private:
    duk_hthread* m_context = nullptr;
    std::string m_error;
};
