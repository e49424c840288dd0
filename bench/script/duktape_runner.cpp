#include "bench/script/duktape_runner.h"

#include <duktape.h>

DuktapeRunner::DuktapeRunner(const char* program) : m_context(duk_create_heap_default()) {
    if (!m_context) {
        m_error = "duktape made no heap";
        return;
    }
    if (duk_peval_string(m_context, program) != 0) {
        m_error = duk_safe_to_string(m_context, -1);
        return;
    }
    duk_pop(m_context);
    // run() stays at index 0 of the value stack.
    duk_get_global_string(m_context, "run");
}

DuktapeRunner::~DuktapeRunner() {
    if (m_context) duk_destroy_heap(m_context);
}

bool DuktapeRunner::Run() {
    if (!m_error.empty()) return false;
    duk_dup(m_context, 0);
    bool ok = duk_pcall(m_context, 0) == DUK_EXEC_SUCCESS;
    duk_pop(m_context);
    return ok;
}
