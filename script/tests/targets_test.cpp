// Paths, special names, SetTarget, timeline commands and properties against the
// stand-in clips.

#include "script/tests/script_test_support.h"

class TargetsTest : public ScriptTest {
protected:
    void SetUp() override {
        kid = player.GetRoot()->AddChildClip(VQString(u"kid"), 1);
        grandchild = kid->AddChildClip(VQString(u"inner"), 1);
        held = {VQRenderActionObject(kid), VQRenderActionObject(grandchild)};
        kid->SetMember(u"v", VQRenderActionObject(u"kid v"));
        grandchild->SetMember(u"c", VQRenderActionObject(u"inner c"));
    }
    VQTestMovieClip* kid = nullptr;
    VQTestMovieClip* grandchild = nullptr;
    std::vector<VQRenderActionObject> held;  // the clips stay alive after a script removes them
};

TEST_F(TargetsTest, SlashColonAndDotPaths) {
    A a;
    for (const char* path : {"/kid/inner:c", "/kid:v", "kid:v", "kid.v", "_level0.kid.inner.c", "kid/inner/..:v",
                             "/:missing", "nothere.v", "kid.inner._parent.v", "_root.kid.v"})
        a.Push(path).GetVariable().Trace();
    EXPECT_EQ(Run(a), "inner c\nkid v\nkid v\nkid v\ninner c\nkid v\nundefined\nundefined\nkid v\nkid v\n");
}

TEST_F(TargetsTest, SpecialNamesAreExact) {
    A a;
    a.Push("_level0").GetVariable().TargetPath().Trace();
    a.Push("_LEVEL0").GetVariable().Trace();  // not special: looked up as a variable
    a.Push("_level3").GetVariable().TypeOf().Trace();
    a.Push("this").GetVariable().TargetPath().Trace();
    a.Push("_global").GetVariable().Trace();
    a.Push("").GetVariable().TargetPath().Trace();  // the current target
    EXPECT_EQ(Run(a), "_level0\nundefined\nundefined\n_level0\n[type Object]\n_level0\n");
}

TEST_F(TargetsTest, AssigningThroughPaths) {
    A a;
    a.Push("/kid:made").Push(1.0).SetVariable();      // a new member on the holder
    a.Push("kid.v").Push("changed").SetVariable();     // an existing member is overwritten
    a.Push("nothere.deeper.x").Push(2.0).SetVariable();  // the path does not reach: nothing
    a.Push("kid.made").GetVariable().Trace();
    a.Push("kid.v").GetVariable().Trace();
    a.Push("nothere").GetVariable().Trace();
    EXPECT_EQ(Run(a), "1\nchanged\nundefined\n");
}

TEST_F(TargetsTest, SetTargetRedirectsLookupsAndCommands) {
    A a;
    a.SetTarget("kid").Push("v").GetVariable().Trace().Stop().GotoFrame(2).Play();
    a.SetTarget("nothing").Push("v").GetVariable().Trace().Stop();
    a.SetTarget("").Push("v").GetVariable().Trace();
    a.Push("kid/inner").SetTarget2().Push("c").GetVariable().Trace();
    a.Push("").SetTarget2().Push("c").GetVariable().Trace();  // the empty text keeps the current target
    a.SetTarget("");
    EXPECT_EQ(Run(a), "kid v\nundefined\nundefined\ninner c\ninner c\n");
    EXPECT_EQ(kid->m_commands, (std::vector<std::string>{"stop", "gotoFrame 2", "stop", "play"}));
    EXPECT_TRUE(player.GetRoot()->m_commands.empty());
}

TEST_F(TargetsTest, ASetTargetInAFunctionStaysAfterItReturns) {
    A body;
    body.SetTarget("kid");
    A a;
    a.DefineFunction("f", {}, body);
    CallF(a, "f", 0).Pop();
    a.Push("v").GetVariable().Trace();
    a.SetTarget("");
    EXPECT_EQ(Run(a), "kid v\n");
}

TEST_F(TargetsTest, TimelineCommandsAndProperties) {
    A a;
    a.Push("kid").Push(13).GetProperty().Trace();  // _name
    a.Push("kid").Push(11).GetProperty().Trace();  // _target
    a.Push("kid").Push(0).Push(25.0).SetProperty();
    a.Push("kid").Push(0).GetProperty().Trace();
    a.Push("kid").Push(99).GetProperty().Trace();  // not answered
    a.Push("kid").Push("copy").Push(16390).CloneSprite();
    a.Push("kid/inner").RemoveSprite();
    a.Push("3").GotoFrame2(0);
    a.Push(false).Push(true).Push("kid").StartDrag().EndDrag();
    a.GetURL("movie.swf", "_level2").Push("movie2.swf").Push("kid").GetURL2(2);
    EXPECT_EQ(Run(a), "kid\n/kid\n25\nundefined\n");
    EXPECT_EQ(kid->m_commands,
              (std::vector<std::string>{"setProperty 0 25", "duplicate copy 6", "startDrag lock"}));
    EXPECT_EQ(grandchild->m_commands, (std::vector<std::string>{"remove"}));
    EXPECT_EQ(player.GetRoot()->m_commands, (std::vector<std::string>{"gotoAndStop 3", "gotoFrame 2"}));
    EXPECT_EQ(player.m_commands, (std::vector<std::string>{"loadMovieNum movie.swf 2", "loadMovie movie2.swf 2"}));
    EXPECT_EQ(kid->m_displayFlags & VQRenderActionDisplayObject::kDragging, 0u);
}

// loadMovieNum compiles to GetURL2 with a "_levelN" target: it was resolved as a clip path
// and, with no such level yet, nothing loaded. A clip given as itself (not as a path) was
// refused.
TEST_F(TargetsTest, GetURL2LoadsIntoLevelsAndIntoClipsGivenAsValues) {
    A a;
    a.Push("one.swf").Push("_level3").GetURL2(0);
    a.Push("two.swf").Push("_level0").GetURL2(0x40);
    a.Push("three.swf").Push("kid").GetVariable().GetURL2(0x40);
    a.Push("five.swf").Push(3.0).GetURL2(0x40);          // not a clip
    a.GetURL("six.swf", "_level12");
    Run(a);
    EXPECT_EQ(player.m_commands, (std::vector<std::string>{"loadMovieNum one.swf 3", "loadMovieNum two.swf 0",
                                                           "loadMovie three.swf 64", "loadMovieNum six.swf 12"}));
}

// gotoAndPlay under tellTarget: GotoFrame2 acts on the told clip like the other timeline
// commands, not on the timeline whose script runs.
TEST_F(TargetsTest, GotoFrame2ActsOnTheSetTargetClip) {
    A a;
    a.SetTarget("kid").Push(3).GotoFrame2(1).Push(4).GotoFrame2(0).SetTarget("");
    a.SetTarget("nothing").Push(5).GotoFrame2(1).SetTarget("");
    Run(a);
    EXPECT_EQ(kid->m_commands,
              (std::vector<std::string>{"gotoAndPlay 3", "gotoFrame 2", "gotoAndStop 4", "gotoFrame 3"}));
    EXPECT_TRUE(player.GetRoot()->m_commands.empty());
}

TEST_F(TargetsTest, IfBranchesOnAClip) {
    A a;
    a.Push("kid").GetVariable().If("yes").Push("no").Trace().Jump("end");
    a.Label("yes").Push("yes").Trace();
    a.Label("end").Push(A::Undefined{}).If("bad").Push("fine").Trace();
    a.Label("bad");
    EXPECT_EQ(Run(a), "yes\nfine\n");
}

TEST_F(TargetsTest, CallRunsAFrameOfAClip) {
    A a;
    a.Push("kid:label").Call();
    a.Push(2.0).Call();
    EXPECT_EQ(Run(a), "");
    EXPECT_EQ(kid->m_commands, (std::vector<std::string>{"callLabel label"}));
    EXPECT_EQ(player.GetRoot()->m_commands, (std::vector<std::string>{"callFrame 2"}));
}

TEST_F(TargetsTest, APathThroughAPrimitiveAssignsNothing) {
    // Without the check the holder of "x" was a temporary copy of the text, gone by the
    // time the member was written.
    A a;
    a.Push("s").Push("text").SetVariable();
    a.Push("s.x").Push(5.0).SetVariable();
    a.Push("s.length.y").Push(6.0).SetVariable();
    a.Push("s.x").GetVariable().Trace();
    EXPECT_EQ(Run(a), "undefined\n");
}
