// The interpreter's speed on loops, property access, function calls and string
// building, side by side with a reference bytecode interpreter running the same loops
// in JavaScript (when the build found it). One operation is one pass of a loop body.
// After the timings it prints, per loop, ours/reference: how many times as fast as the
// reference our interpreter runs it (above 1 is faster).
//
//   bench_script                         time every loop in both interpreters
//   bench_script --one=ours/EmptyLoop    one run of one loop (after a warm-up run),
//                                        counted alone under callgrind (count_instructions.sh)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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
#include "script/testing/VQTestPlayer.h"
#ifdef VQ_HAVE_DUKTAPE
#include "bench/script/duktape_runner.h"
#endif

namespace {
constexpr const char* kOurs = "ours";
constexpr const char* kReference = "duktape";

// One engine running one loop.
class LoopRunner {
public:
    virtual ~LoopRunner() = default;
    virtual bool Run() = 0;
};

class OurRunner final : public LoopRunner {
public:
    explicit OurRunner(const VQScriptLoop& loop) : m_block(std::make_shared<VQActionBlock>(loop.program.Bytes())) {}
    bool Run() override { return m_player.Run(m_block) && m_player.GetTraces().reports.empty(); }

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
    if (engine == kOurs) return std::make_unique<OurRunner>(loop);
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
    if (engine == kOurs) state.counters["peak_objects"] = double(peak);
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

    // ours/reference per loop, their median and the lowest.
    void PrintRatios() const {
        std::vector<double> ratios;
        std::printf("\n%-16s %14s %14s %12s\n", "loop", "ours ns/pass", "duktape ns/pass", "ours/duktape");
        for (const VQScriptLoop& loop : VQScriptLoops()) {
            auto ours = m_times.find(std::string(kOurs) + "/" + loop.name);
            auto reference = m_times.find(std::string(kReference) + "/" + loop.name);
            if (ours == m_times.end() || reference == m_times.end()) continue;
            double ratio = reference->second / ours->second;
            ratios.push_back(ratio);
            std::printf("%-16s %14.1f %14.1f %12.2f\n", loop.name, ours->second / kScriptLoopPasses,
                        reference->second / kScriptLoopPasses, ratio);
        }
        if (ratios.empty()) return;
        std::sort(ratios.begin(), ratios.end());
        size_t n = ratios.size();
        double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
        std::printf("median ours/duktape %.2f, lowest %.2f\n", median, ratios.front());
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
}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--one=", 6) == 0) return RunOne(argv[i] + 6);

    std::vector<std::string> engines = {kOurs};
#ifdef VQ_HAVE_DUKTAPE
    engines.push_back(kReference);
#endif
    // Side by side: each loop in both engines before the next loop.
    for (const VQScriptLoop& loop : VQScriptLoops())
        for (const std::string& engine : engines)
            benchmark::RegisterBenchmark((engine + "/" + loop.name).c_str(), TimeLoop, engine, &loop);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
