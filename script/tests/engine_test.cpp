// The engine's lifetimes: the heap and its cycle collector, player shutdown, frame
// scripts read from a movie through the SWF model, and blocks whose bytes change.

#include "script/tests/script_test_support.h"

#include <memory>
#include <thread>

#include "foundation/errors/VQCheck.h"
#include "script/exec/VQActionEngine.h"
#include "script/value/VQActionHeap.h"
#include "swf/action/VQRenderDoAction.h"

namespace {
using V = VQRenderActionObject;
}

class EngineTest : public ScriptTest {};

TEST_F(EngineTest, CyclesAreCollected) {
    VQActionHeap& heap = VQActionEngine::Get().GetHeap();
    Run(A());  // the root clip makes its timeline scope on its first run
    heap.Collect();
    size_t before = heap.GetObjectCount();
    {
        // a.b = b; b.a = a; a.self = a; and a closure kept by the scope it was made in.
        A inner;
        inner.Push(1.0).Return();
        A make;
        make.Push("f").DefineFunction("", {}, inner).DefineLocal();
        A a;
        a.Push("a").Push(0.0).InitObject().SetVariable();
        a.Push("b").Push(0.0).InitObject().SetVariable();
        a.Push("a").GetVariable().Push("b").Push("b").GetVariable().SetMember();
        a.Push("b").GetVariable().Push("a").Push("a").GetVariable().SetMember();
        a.Push("a").GetVariable().Push("self").Push("a").GetVariable().SetMember();
        a.DefineFunction("make", {}, make);
        CallF(a, "make", 0).Pop();
        a.Push("a").Push(A::Undefined{}).SetVariable();
        a.Push("b").Push(A::Undefined{}).SetVariable();
        a.Push("make").Push(A::Undefined{}).SetVariable();
        Run(a);
    }
    heap.Collect();
    EXPECT_EQ(heap.GetObjectCount(), before);
}

// A call's scope that a closure keeps past the call joins the heap then: a collection
// keeps it (and its locals) while the closure lives, and takes it with the closure.
TEST_F(EngineTest, AScopeKeptPastItsCallLivesAsLongAsItsClosure) {
    VQActionHeap& heap = VQActionEngine::Get().GetHeap();
    Run(A());
    heap.Collect();
    size_t before = heap.GetObjectCount();
    // function make() { var n = 10; return function() { n = n + 1; return n; } }
    A inner;
    inner.Push("n").Push("n").GetVariable().Increment().SetVariable();
    inner.Push("n").GetVariable().Return();
    A make;
    make.Push("n").Push(10.0).DefineLocal();
    make.DefineFunction("", {}, inner).Return();
    A a;
    a.DefineFunction("make", {}, make);
    a.Push("c");
    CallF(a, "make", 0).SetVariable();
    EXPECT_EQ(Run(a), "");
    heap.Collect();
    A later;
    CallF(later, "c", 0).Trace();
    CallF(later, "c", 0).Trace();
    EXPECT_EQ(Run(later), "11\n12\n");
    heap.Collect();
    A drop;
    drop.Push("c").Push(A::Undefined{}).SetVariable();
    drop.Push("make").Push(A::Undefined{}).SetVariable();
    Run(drop);
    heap.Collect();
    EXPECT_EQ(heap.GetObjectCount(), before);
}

// Broke when garbage waited for the end of the run: every object a loop made and
// dropped, and every call's locals, stayed alive until then.
TEST_F(EngineTest, GarbageOfALoopGoesWhileTheLoopRuns) {
    VQActionHeap& heap = VQActionEngine::Get().GetHeap();
    Run(A());
    heap.Collect();
    size_t before = heap.GetObjectCount();
    // function g(a) { var t = {y: a}; return t; }
    A g;
    g.Push("t").Push("y").Push("a").GetVariable().Push(1).InitObject().DefineLocal();
    g.Push("t").GetVariable().Return();
    // for (i = 0; i < 5000; i++) { o = {x: i}; last = g(i); }  with i and o in registers
    A loop;
    loop.Push(0.0).StoreRegister(1).Pop();
    loop.Label("top").Push(A::Register{1}).Push(5000.0).Less2().Not().If("done");
    loop.Push("x").Push(A::Register{1}).Push(1).InitObject().StoreRegister(2).Pop();
    loop.Push("last").Push(A::Register{1}).Push(1).Push("g").CallFunction().SetVariable();
    loop.Push(A::Register{1}).Increment().StoreRegister(1).Pop().Jump("top");
    loop.Label("done");
    A a;
    a.DefineFunction("g", {"a"}, g);
    a.DefineFunction2("run", 3, 0, {}, loop);
    CallF(a, "run", 0).Pop();
    heap.ResetPeakObjectCount();
    Run(a);
    // The loop made 15000 objects (two of them its calls' locals); at most a sweep's
    // worth of garbage is alive at once.
    EXPECT_LT(heap.GetPeakObjectCount() - before, 1000u);
    A check;
    check.Push("last").GetVariable().Push("y").GetMember().Trace();
    EXPECT_EQ(Run(check), "4999\n");
}

TEST_F(EngineTest, AFunctionPoppingBelowItsArgumentsFindsTheStackEmpty) {
    A greedy;
    for (int i = 0; i < 5; ++i) greedy.Pop();
    greedy.Add2().Return();  // its operands pop undefined, which adds as 0
    A a;
    a.DefineFunction("greedy", {}, greedy);
    a.Push("mine").Push(1.0);
    CallF(a, "greedy", 1).Trace();
    a.Trace();  // the caller's own operand is still there
    EXPECT_EQ(Run(a), "0\nmine\n");
}

TEST_F(EngineTest, ValuesHeldOutsideOutliveThePlayer) {
    V kept;
    {
        VQTestPlayer other;
        A a;
        a.Push("o").Push("x").Push(5.0).Push(1).InitObject().SetVariable();
        other.Run(a.Bytes());
        ASSERT_TRUE(other.GetRoot()->GetMember(u"o", kept));
    }
    // The object was emptied when its player went away, but it is still a valid value.
    V x;
    EXPECT_FALSE(kept.Dereference()->GetMember(u"x", x));
    EXPECT_EQ(kept.Dereference()->GetOwner(), nullptr);
    EXPECT_EQ(kept.ToText().ToUtf8(), "");
}

TEST_F(EngineTest, FrameScriptsOfAMovieRunThroughTheSWFModel) {
    // Frame 1 defines f and a counter; frame 2 calls f; frame 3 stops.
    A f;
    f.Push("count").Push("count").GetVariable().Increment().SetVariable();
    f.Push("count").GetVariable().Trace();
    A frame1, frame2, frame3;
    frame1.Push("count").Push(0.0).SetVariable().DefineFunction("f", {}, f);
    CallF(frame2, "f", 0).Pop();
    CallF(frame3, "f", 0).Pop();
    frame3.Stop();
    std::vector<uint8_t> movie = VQBuildTestMovie({frame1.Bytes(), frame2.Bytes(), frame3.Bytes()});
    ASSERT_TRUE(player.LoadMovie(movie.data(), movie.size()));
    player.PlayFrames(5);  // frames 1, 2, 3, then stopped
    EXPECT_EQ(player.GetTraces().Text(), "1\n2\n");
}

TEST_F(EngineTest, AFunctionKeepsItsBytesWhenTheBlockChanges) {
    A body;
    body.Push("from the old bytes").Trace();
    A define;
    define.DefineFunction("f", {}, body);
    std::vector<uint8_t> bytes = define.Bytes();
    auto* tag = new VQRenderDoAction;
    tag->SetRefCounted();
    tag->AddRef();
    tag->SetActionBytes(bytes.data(), int32_t(bytes.size()));
    tag->Execute(player.GetRoot(), 0, 0);
    // The tag gets other bytes and then goes away; f still runs from what it was made of.
    A other;
    other.Push("other").Trace();
    std::vector<uint8_t> otherBytes = other.Bytes();
    tag->SetActionBytes(otherBytes.data(), int32_t(otherBytes.size()));
    tag->Release();
    VQActionEngine::Get().ForgetBlocks();
    A call;
    CallF(call, "f", 0).Pop();
    EXPECT_EQ(Run(call), "from the old bytes\n");
}

TEST(ScriptEngine, ResetReturnsTheEngineToItsStart) {
    VQActionEngine& engine = VQActionEngine::Get();
    {
        VQTestPlayer player;
        engine.SetRecursionLimit(10);
        engine.SetRandomState(77);
        SetDateTimeZone(VQDaylightRule(), VQDaylightRule(), 0, 0, 60);
    }
    engine.Reset();
    EXPECT_EQ(engine.GetRecursionLimit(), 256);
    EXPECT_EQ(engine.GetTimeLimit(), std::chrono::milliseconds(15000));
    EXPECT_EQ(engine.NextRandom(), 1812445598);
    EXPECT_EQ(engine.m_dateZone.zoneOffset, 0);
    EXPECT_FALSE(engine.m_dateZone.zoneSet);
    EXPECT_EQ(engine.GetHeap().GetObjectCount(), 0u);
    engine.Reset();
}

// The engine's objects and lists belong to the thread that made it (their counts are not
// atomic): a script object changed from another thread stops the debug build there
// rather than corrupting the lookup caches' epoch.
TEST_F(EngineTest, AWatchedListChangedOnAnotherThreadStopsTheDebugBuild) {
#if VQ_DCHECK_IS_ON
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    V* object = V::NewObject(&player);
    V held(object);
    object->AddMember(u"a", V(1.0));
    object->WatchMembers();
    EXPECT_DEATH(std::thread([object] { object->RemoveMember(V(u"a")); }).join(), "check failed: IsOwnThread");
#else
    GTEST_SKIP() << "the debug checks are off in this build";
#endif
}

// Texts of a movie are Windows-1252 up to version 5 and UTF-8 from version 6: pushed
// texts, the constant pool and the names of functions and parameters alike, so a
// function named with letters beyond ASCII is found by the name its callers push.
TEST_F(EngineTest, TextsOfAMovieAreDecodedByItsVersion) {
    struct Case {
        int version;
        std::string name, parameter, euro;  // "größe", "maß", "€ été" in the version's bytes
    };
    const Case cases[] = {
        {5, "gr\xF6\xDF" "e", "ma\xDF", "\x80 \xE9t\xE9"},
        {6, "gr\xC3\xB6\xC3\x9F" "e", "ma\xC3\x9F", "\xE2\x82\xAC \xC3\xA9t\xC3\xA9"},
        {8, "gr\xC3\xB6\xC3\x9F" "e", "ma\xC3\x9F", "\xE2\x82\xAC \xC3\xA9t\xC3\xA9"},
    };
    for (const Case& c : cases) {
        VQTestPlayer moviePlayer;
        // function größe(maß) { return maß + 1 }  trace(größe(41));  trace("€ été") from the pool
        A body;
        body.Push(c.parameter).GetVariable().Push(1.0).Add2().Return();
        A frame;
        frame.ConstantPool({c.euro}).DefineFunction(c.name, {c.parameter}, body);
        frame.Push(41.0);
        CallF(frame, c.name.c_str(), 1).Trace();
        frame.Push(A::Pool{0}).Trace();
        frame.Push(c.euro).Trace();
        frame.Stop();
        std::vector<uint8_t> movie = VQBuildTestMovie({frame.Bytes()}, c.version);
        ASSERT_TRUE(moviePlayer.LoadMovie(movie.data(), movie.size()));
        moviePlayer.PlayFrames(1);
        EXPECT_EQ(moviePlayer.GetTraces().Text(), "42\n\xE2\x82\xAC \xC3\xA9t\xC3\xA9\n\xE2\x82\xAC \xC3\xA9t\xC3\xA9\n")
            << "version " << c.version;
    }
}
