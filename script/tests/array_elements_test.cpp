// The lifetime of array elements: an element the array alone knows is freed by the
// array; one a holder outside the array knows lives as long as that holder does.

#include "script/tests/script_test_support.h"

#include <functional>

#include "script/builtins/VQRenderActionArray.h"
#include "script/exec/VQActionEngine.h"
#include "script/value/VQActionHeap.h"

namespace {
using V = VQRenderActionObject;

A& PushNewArray(A& a, std::initializer_list<A::Item> items) {
    std::vector<A::Item> list(items);
    for (auto it = list.rbegin(); it != list.rend(); ++it) a.Push({*it});
    return a.Push(int32_t(list.size())).InitArray();
}
}  // namespace

class ArrayElementsTest : public ScriptTest {
protected:
    void TearDown() override { VQActionEngine::Get().SetObjectLimitPerRun(kActionMaxObjectsPerRun); }
    VQActionHeap& heap = VQActionEngine::Get().GetHeap();
};

// Every way an array lets go of its elements, while a reference made from GetAt still
// holds the first one: the held element keeps its value and goes with the reference.
TEST_F(ArrayElementsTest, AnElementHeldOutsideOutlivesItsPlaceInTheArray) {
    using Drop = std::function<void(VQRenderActionArray&, V& arrayValue)>;
    const std::pair<const char*, Drop> cases[] = {
        {"array destroyed", [](VQRenderActionArray&, V& arrayValue) { arrayValue.SetUndefined(); }},
        {"length 0", [](VQRenderActionArray& array, V&) { array.SetSize(0); }},
        {"cleared", [](VQRenderActionArray& array, V&) { array.Clear(); }},
        {"spliced out", [](VQRenderActionArray& array, V&) { array.Splice(0, 1, 0, nullptr); }},
        {"shifted", [](VQRenderActionArray& array, V&) { array.RemoveFirst(); }},
        {"overwritten by a copy", [](VQRenderActionArray& array, V&) {
             VQRenderActionArray* other = VQRenderActionArray::Create(nullptr);
             V otherValue(other);
             other->AppendValue(V(7.0));
             array.CopyElements(*other);
         }},
    };
    for (const auto& [name, drop] : cases) {
        SCOPED_TRACE(name);
        heap.Collect();
        size_t before = heap.GetObjectCount();
        {
            V arrayValue(VQRenderActionArray::Create(nullptr));
            VQRenderActionArray* array = VQRenderActionArray::From(&arrayValue);
            array->AppendValue(V(u"kept"));
            array->AppendValue(V(2.0));
            array->AppendValue(V(u"other"));
            V held(array->GetAt(0));
            ASSERT_TRUE(held.IsReference());
            drop(*array, arrayValue);
            heap.ProcessZeroList();
            EXPECT_EQ(held.Dereference()->GetString(), u"kept");
            arrayValue.SetUndefined();
        }
        heap.ProcessZeroList();
        EXPECT_EQ(heap.GetObjectCount(), before);
    }
}

// A held element is the array's element still: what the array stores there shows
// through the holder.
TEST_F(ArrayElementsTest, AHeldElementIsStillTheArraysElement) {
    V arrayValue(VQRenderActionArray::Create(nullptr));
    VQRenderActionArray* array = VQRenderActionArray::From(&arrayValue);
    array->AppendValue(V(1.0));
    V held(array->GetAt(0));
    EXPECT_EQ(array->GetAt(0), held.GetTarget());
    array->SetAtGrow(0, V(u"new"));
    EXPECT_EQ(held.Dereference()->GetString(), u"new");
    V value;
    ASSERT_TRUE(array->GetMember(V(0), value));
    EXPECT_EQ(value.GetString(), u"new");
}

// A copy of an array's elements takes their values: later changes to the source do
// not show in the copy.
TEST_F(ArrayElementsTest, CopiedElementsDoNotFollowTheSource) {
    V sourceValue(VQRenderActionArray::Create(nullptr));
    V copyValue(VQRenderActionArray::Create(nullptr));
    VQRenderActionArray* source = VQRenderActionArray::From(&sourceValue);
    VQRenderActionArray* copy = VQRenderActionArray::From(&copyValue);
    source->AppendValue(V(u"a"));
    source->AppendHole();
    source->AppendValue(V(3.0));
    copy->CopyElements(*source);
    source->SetAtGrow(0, V(u"changed"));
    source->SetAtGrow(2, V(u"changed"));
    VQString text;
    copy->Join(text, VQString(u","));
    EXPECT_EQ(text, u"a,undefined,3");
}

// Cycles through elements: the collector takes them whether the element is the array's
// own or a heap object, and keeps what a live array's elements refer to.
TEST_F(ArrayElementsTest, CyclesThroughElementsAreCollected) {
    for (bool held : {false, true}) {
        SCOPED_TRACE(held ? "element on the heap" : "element in the array");
        Run(A());
        heap.Collect();
        size_t before = heap.GetObjectCount();
        // arr = [0, 0]; arr[0] = arr; o = {list: arr}; arr[1] = o; in the held case both
        // elements are then handed out (GetAt), which moves them to the heap.
        A a;
        a.Push("arr");
        PushNewArray(a, {0.0, 0.0}).SetVariable();
        a.Push("arr").GetVariable().Push(0).Push("arr").GetVariable().SetMember();
        a.Push("o").Push("list").Push("arr").GetVariable().Push(1).InitObject().SetVariable();
        a.Push("arr").GetVariable().Push(1).Push("o").GetVariable().SetMember();
        Run(a);
        if (held) {
            V arrayValue;
            ASSERT_TRUE(player.GetRoot()->GetMember(u"arr", arrayValue));
            VQRenderActionArray* array = VQRenderActionArray::From(&arrayValue);
            ASSERT_NE(array, nullptr);
            ASSERT_NE(array->GetAt(0), nullptr);
            ASSERT_TRUE(array->GetAt(1)->IsCounted());
        }
        heap.Collect();
        A check;
        check.Push("arr").GetVariable().Push(1).GetMember().Push("list").GetMember().Push(0).GetMember().Push(1).GetMember().Push("list").GetMember().Push("length").GetMember().Trace();
        EXPECT_EQ(Run(check), "2\n");
        EXPECT_GT(heap.GetObjectCount(), before);
        A drop;
        drop.Push("arr").Push(A::Undefined{}).SetVariable();
        drop.Push("o").Push(A::Undefined{}).SetVariable();
        Run(drop);
        heap.Collect();
        EXPECT_EQ(heap.GetObjectCount(), before);
    }
}

// A comparison that changes the array being sorted: the values compared stay readable,
// and the array keeps what the comparison left.
TEST_F(ArrayElementsTest, SortSurvivesAComparisonThatChangesTheArray) {
    struct Case {
        const char* name;
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        // Nine comparisons, each tracing its left value; the array as the comparisons left it.
        {"shrinks", "pop", "3\n5\n1\n3\n3\n1\n2\n3\n5\n\n"},
        {"grows", "push", "3\n5\n1\n3\n3\n1\n2\n3\n5\n3,1,5,2,4,9,9,9,9,9,9,9,9,9\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // function cmp(a, b) { trace(a); arr.method(9); return a - b; }
        A compare;
        compare.Push("a").GetVariable().Trace();
        compare.Push(9.0);
        CallM(compare, "arr", c.method, 1).Pop();
        compare.Push("a").GetVariable().Push("b").GetVariable().Subtract().Return();
        A a;
        a.DefineFunction("cmp", {"a", "b"}, compare);
        a.Push("arr");
        PushNewArray(a, {3.0, 1.0, 5.0, 2.0, 4.0}).SetVariable();
        a.Push("cmp").GetVariable();
        CallM(a, "arr", "sort", 1).Pop();
        a.Push("arr").GetVariable().Trace();
        Run(a);
        std::string text = player.GetTraces().Text();
        EXPECT_EQ(text, c.expected);
    }
}

// Elements count toward the objects a run may make, like any other value the run keeps.
TEST_F(ArrayElementsTest, ElementsCountTowardTheObjectLimitOfARun) {
    VQActionEngine::Get().SetObjectLimitPerRun(1000);
    A a;
    a.Push("list").Push(0).InitArray().SetVariable();
    a.Label("top").Push(1.0).Push(1).Push("list").GetVariable().Push("push").CallMethod().Pop().Jump("top");
    EXPECT_EQ(Run(a), "");
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_NE(Reports()[0].find("more objects"), std::string::npos);
    A next;
    next.Push("list").GetVariable().Push("length").GetMember().Push(100.0).Greater().Trace();
    EXPECT_EQ(Run(next), "true\n");
}
