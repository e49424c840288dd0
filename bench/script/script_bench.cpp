// The interpreter's speed on loops, property access, function calls and string
// building, side by side with a reference bytecode interpreter running the same loops
// in JavaScript (when the build found it). Our interpreter runs each loop twice over:
// as the hand-written action bytes of script_loops.cpp ("ours"), and as the frame
// script that as2c compiled from loops/NAME.as at build time ("compiled", what every
// compiler emits: names from a constant pool). One operation is one pass of a loop
// body. After the timings it prints, per loop, ours/reference and compiled/reference:
// how many times as fast as the reference each form runs (above 1 is faster).
//
//   bench_script                         time every loop in every form
//   bench_script --benchmark_filter=WideCall   only the calls of thousands of arguments
//   bench_script --wide=script/100000    one call of 100,000 arguments (after a warm-up
//                                        call), counted alone under callgrind
//   bench_script --one=ours/EmptyLoop    one run of one loop (after a warm-up run),
//                                        counted alone under callgrind (count_instructions.sh);
//                                        compiled/EmptyLoop and duktape/EmptyLoop likewise

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define VQ_TOGGLE_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define VQ_TOGGLE_COLLECT() ((void)0)
#endif

#include "bench/script/script_loops.h"
#include "script/exec/VQActionBlock.h"
#include "script/exec/VQActionEngine.h"
#include "script/testing/VQActionAssembler.h"
#include "script/testing/VQTestPlayer.h"
#include "swf/action/VQRenderDoAction.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderFrame.h"
#include "swf/timeline/VQRenderSpriteDef.h"
#ifdef VQ_HAVE_DUKTAPE
#include "bench/script/duktape_runner.h"
#endif

namespace {
constexpr const char* kOurs = "ours";
constexpr const char* kCompiled = "compiled";
constexpr const char* kReference = "duktape";

// The bytes of the compiled movie of a loop, empty when it cannot be read.
std::vector<uint8_t> ReadMovie(const VQScriptLoop& loop) {
    std::ifstream in(std::string(VQ_SCRIPT_LOOP_MOVIES) + "/" + loop.name + ".swf", std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The frame script of a movie loaded in player: the first frame's DoAction.
VQActionBlockRef FrameScript(VQTestPlayer& player) {
    VQRenderDictionary* dictionary = player.GetDictionary();
    const VQRenderFrame* frame = dictionary ? dictionary->GetRootSprite()->PeekFrame(0) : nullptr;
    if (!frame) return nullptr;
    for (VQRenderControlTag* tag : frame->GetTags())
        if (auto* script = VQDynamicCast<VQRenderDoAction>(tag))
            if (!script->IsEmpty()) return std::make_shared<VQActionBlock>(script->GetSharedBytes());
    return nullptr;
}

// One engine running one loop.
class LoopRunner {
public:
    virtual ~LoopRunner() = default;
    virtual bool Run() = 0;
};

// The hand-written bytes, or the compiled movie's frame script run on the movie's root
// (as the movie would run it, with the movie's version). The block, and so its decoded
// records and its constant pool, stays from one run to the next.
class OurRunner final : public LoopRunner {
public:
    OurRunner(const VQScriptLoop& loop, bool compiled) {
        if (!compiled) {
            m_block = std::make_shared<VQActionBlock>(loop.program.Bytes());
            return;
        }
        std::vector<uint8_t> movie = ReadMovie(loop);
        if (!movie.empty() && m_player.LoadMovie(movie.data(), movie.size())) m_block = FrameScript(m_player);
    }
    bool Run() override { return m_block && m_player.Run(m_block) && m_player.GetTraces().reports.empty(); }

private:
    VQTestPlayer m_player;
    VQActionBlockRef m_block;
};

#ifdef VQ_HAVE_DUKTAPE
class ReferenceRunner final : public LoopRunner {
public:
    explicit ReferenceRunner(const VQScriptLoop& loop) : m_runner(loop.javascript) {}
    bool Run() override { return m_runner.Run(); }

private:
    DuktapeRunner m_runner;
};
#endif

std::unique_ptr<LoopRunner> MakeRunner(const std::string& engine, const VQScriptLoop& loop) {
    if (engine == kOurs || engine == kCompiled) return std::make_unique<OurRunner>(loop, engine == kCompiled);
#ifdef VQ_HAVE_DUKTAPE
    if (engine == kReference) return std::make_unique<ReferenceRunner>(loop);
#endif
    return nullptr;
}

void TimeLoop(benchmark::State& state, const std::string& engine, const VQScriptLoop* loop) {
    std::unique_ptr<LoopRunner> runner = MakeRunner(engine, *loop);
    if (!runner->Run()) {
        state.SkipWithError("the loop failed to run");
        return;
    }
    VQActionHeap& heap = VQActionEngine::Get().GetHeap();
    size_t peak = 0;
    for (auto _ : state) {
        size_t before = heap.GetObjectCount();
        heap.ResetPeakObjectCount();
        runner->Run();
        peak = std::max(peak, heap.GetPeakObjectCount() - before);
    }
    state.SetItemsProcessed(state.iterations() * kScriptLoopPasses);
    // The most script objects one run had alive at once beyond those alive before it.
    if (engine != kReference) state.counters["peak_objects"] = double(peak);
}

// One call with n arguments (the numbers 0 .. n-1), the callee named by the kind:
// "script" function (a) { return arguments.length; } (arguments kept for the object),
// "registers" a function whose parameter lives in a register and that names nothing,
// "preloaded" a function that preloads its arguments object into a register,
// "native" Math.max, "push" an array's push. The cost per argument stays flat with n.
VQActionBlockRef WideCallBlock(const std::string& kind, int count) {
    VQActionAssembler code;
    if (kind == "script") {
        VQActionAssembler body;
        body.Push("arguments").GetVariable().Push("length").GetMember().Return();
        code.DefineFunction("f", {"a"}, body);
    } else if (kind == "registers") {
        VQActionAssembler body;
        body.Push(VQActionAssembler::Register{1}).Return();
        // Suppressing this, arguments and super; a in register 1.
        code.DefineFunction2("f", 2, 0x0002 | 0x0008 | 0x0020, {{1, "a"}}, body);
    } else if (kind == "preloaded") {
        // What compilers make of the first for movies of version 7 and later: the
        // arguments object preloaded into register 1, this and super suppressed.
        VQActionAssembler body;
        body.Push(VQActionAssembler::Register{1}).Push("length").GetMember().Return();
        code.DefineFunction2("f", 2, 0x0004 | 0x0002 | 0x0020, {}, body);
    } else if (kind == "push") {
        code.Push({"list", 0}).InitArray().SetVariable();
    }
    for (int i = count - 1; i >= 0; --i) code.Push(int32_t(i));
    code.Push(int32_t(count));
    if (kind == "native") code.Push("Math").GetVariable().Push("max").CallMethod();
    else if (kind == "push") code.Push("list").GetVariable().Push("push").CallMethod();
    else code.Push("f").CallFunction();
    code.Pop();
    return std::make_shared<VQActionBlock>(code.Bytes());
}

void TimeWideCall(benchmark::State& state, const std::string& kind) {
    const int count = int(state.range(0));
    VQTestPlayer player;
    VQActionBlockRef block = WideCallBlock(kind, count);
    if (!player.Run(block) || !player.GetTraces().reports.empty()) {
        state.SkipWithError("the call failed to run");
        return;
    }
    for (auto _ : state) player.Run(block);
    state.SetItemsProcessed(state.iterations() * count);
}

// Prints the usual table and keeps each benchmark's CPU time per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // With repetitions, the median stands for the benchmark.
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration && !m_fromMedian.count(name)) m_times[name] = run.GetAdjustedCPUTime();
            if (median) {
                m_times[name] = run.GetAdjustedCPUTime();
                m_fromMedian[name] = true;
            }
        }
    }

    // Per loop, the time of a pass in each form and ours/reference and
    // compiled/reference; then the median and the lowest of each ratio.
    void PrintRatios() const {
        std::vector<double> ratios[2];
        std::printf("\n%-16s %10s %10s %10s %14s %16s\n", "loop", "ours ns", "compiled ns", "duktape ns",
                    "ours/duktape", "compiled/duktape");
        auto time = [&](const char* engine, const VQScriptLoop& loop) {
            auto found = m_times.find(std::string(engine) + "/" + loop.name);
            return found == m_times.end() ? 0.0 : found->second / kScriptLoopPasses;
        };
        for (const VQScriptLoop& loop : VQScriptLoops()) {
            double ours = time(kOurs, loop), compiled = time(kCompiled, loop), reference = time(kReference, loop);
            if (reference <= 0) continue;
            double ratio[2] = {ours > 0 ? reference / ours : 0, compiled > 0 ? reference / compiled : 0};
            for (int i = 0; i < 2; ++i)
                if (ratio[i] > 0) ratios[i].push_back(ratio[i]);
            std::printf("%-16s %10.1f %10.1f %10.1f %14.2f %16.2f\n", loop.name, ours, compiled, reference, ratio[0],
                        ratio[1]);
        }
        const char* names[2] = {"ours/duktape", "compiled/duktape"};
        for (int i = 0; i < 2; ++i) {
            std::vector<double>& r = ratios[i];
            if (r.empty()) continue;
            std::sort(r.begin(), r.end());
            size_t n = r.size();
            double median = n % 2 ? r[n / 2] : (r[n / 2 - 1] + r[n / 2]) / 2;
            std::printf("median %s %.2f, lowest %.2f\n", names[i], median, r.front());
        }
    }

private:
    std::map<std::string, double> m_times;
    std::map<std::string, bool> m_fromMedian;
};

// --one=engine/Loop: a warm-up run, then one run counted alone under callgrind.
int RunOne(const std::string& which) {
    size_t slash = which.find('/');
    std::string engine = which.substr(0, slash);
    std::string name = slash == std::string::npos ? "" : which.substr(slash + 1);
    for (const VQScriptLoop& loop : VQScriptLoops()) {
        if (name != loop.name) continue;
        std::unique_ptr<LoopRunner> runner = MakeRunner(engine, loop);
        if (!runner) break;
        if (!runner->Run()) return 1;
        VQ_TOGGLE_COLLECT();
        bool ok = runner->Run();
        VQ_TOGGLE_COLLECT();
        return ok ? 0 : 1;
    }
    std::fprintf(stderr, "no loop %s\n", which.c_str());
    return 2;
}
// --wide=kind/N: a warm-up call, then one call of N arguments counted alone under callgrind.
int RunOneWideCall(const std::string& which) {
    const size_t slash = which.find('/');
    const std::string kind = which.substr(0, slash);
    const int count = slash == std::string::npos ? 0 : std::atoi(which.c_str() + slash + 1);
    VQTestPlayer player;
    VQActionBlockRef block = WideCallBlock(kind, count);
    if (!player.Run(block)) return 1;
    VQ_TOGGLE_COLLECT();
    const bool ok = player.Run(block);
    VQ_TOGGLE_COLLECT();
    return ok && player.GetTraces().reports.empty() ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--one=", 6) == 0) return RunOne(argv[i] + 6);
        if (std::strncmp(argv[i], "--wide=", 7) == 0) return RunOneWideCall(argv[i] + 7);
    }

    std::vector<std::string> engines = {kOurs, kCompiled};
#ifdef VQ_HAVE_DUKTAPE
    engines.push_back(kReference);
#endif
    // Side by side: each loop in every form before the next loop.
    for (const VQScriptLoop& loop : VQScriptLoops())
        for (const std::string& engine : engines)
            benchmark::RegisterBenchmark((engine + "/" + loop.name).c_str(), TimeLoop, engine, &loop);
    for (const char* kind : {"script", "registers", "preloaded", "native", "push"})
        benchmark::RegisterBenchmark((std::string("WideCall/") + kind).c_str(), TimeWideCall, std::string(kind))
            ->Arg(1000)
            ->Arg(10000)
            ->Arg(100000)
            ->Arg(400000)
            ->Unit(benchmark::kMicrosecond);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
