// The take-away window without a display: the compiled-in layout template played by the
// window's model, its viewer, buttons and notes driven through the movie's own scripts
// and the window's commands, and the snapshots of take-away mode.
#include <gtest/gtest.h>

#include <climits>

#include "player/text/VQRenderActionTextField.h"
#include "players/takeawaywindow/VQTakeAwayMoviePlayer.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "render/raster/VQRasterWorkers.h"
#include "resources/takeaway/VQTakeAwayTemplates.h"
#include "script/exec/VQActionCalls.h"
#include "swf/core/VQRenderDictionary.h"
#include "live_test_support.h"
#include "takeaway_window_support.h"

using namespace takeaway_window_test;
using Model = VQTakeAwayWindowModel;

namespace {

class TakeAwayWindow : public ::testing::Test {
protected:
    void SetUp() override { InitRasterWorkers(1); }

    // Opens a record of that many scenes and snapshots.
    void Open(int scenes, int snapshots, const std::vector<const char16_t*>& notes = {}) {
        VQTakeAwayRecord record = MakeTakeAwayRecord(scenes, snapshots, notes);
        ASSERT_TRUE(model.LoadRecord(record));
    }

    // A member of a clip of the movie, by dotted path from the root.
    VQRenderActionObject Member(const char16_t* path) {
        VQRenderActionObject value(model.GetRootClip());
        VQString rest(path);
        while (!rest.IsEmpty()) {
            const int dot = rest.Find(u'.');
            const VQString name = dot < 0 ? rest : rest.Left(dot);
            rest = dot < 0 ? VQString() : rest.Mid(dot + 1);
            VQRenderActionObject next;
            if (!value.Dereference()->GetMember(name.c_str(), next)) return VQRenderActionObject();
            value = next;
        }
        return value;
    }
    bool Flag(const char16_t* path) { return Member(path).ToBoolean(); }
    // The text of a text field of the movie.
    VQString FieldText(const char16_t* path) {
        VQRenderActionObject field = Member(path);
        VQRenderActionTextField* text = VQRenderActionTextField::From(&field);
        return text ? text->GetText() : VQString(u"(no field)");
    }

    // Calls a script function of a clip of the movie with the arguments.
    void Call(VQRenderActionObject target, const char16_t* name, std::vector<VQRenderActionObject> arguments) {
        VQActionValueList& stack = model.GetPlayer()->GetContext().GetStack();
        for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) stack.PushValue(*it);
        ASSERT_TRUE(CallMethodByNameWithResult(VQString(name), target.Dereference(), int(arguments.size()), nullptr));
    }

    // A click at a stage point (pixels of the 1200 x 900 template on the 600 x 450 view).
    void Click(int stageX, int stageY) {
        const VQPoint at(stageX / 2, stageY / 2);
        model.OnMouse(at, 3, false);
        model.OnMouse(at, 4, true);
        model.OnMouse(at, 5, false);
    }

    TestHost host;
    Model model{host};
};

// The template's layout on its 1200 x 900 stage (root.as): buttons 100 pixels apart
// around the centre, on the row under the viewer.
constexpr int kButtonRowY = 2 * 20 + (900 - 4 * 20 - 36 - 150) + 18;
int ButtonX(int row) { return 600 + (row - 2) * 100; }

TEST_F(TakeAwayWindow, BindingFindsTheTemplatesPartsAndShowsTheBasePoint) {
    Open(3, 0);
    ASSERT_NE(model.GetPlayer(), nullptr);
    EXPECT_NE(model.GetViewerClip(), nullptr);
    VQRenderActionTextField* notes = model.GetNotesField();
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->IsSelectable());
    VQString type;
    notes->GetPropertyValue(VQRenderActionTextField::kType).ToString(type);
    EXPECT_EQ(type, VQString(u"input"));
    // The viewer shows the base point: its current point came back through OnPointChanged.
    EXPECT_EQ(model.GetCurrentPoint(), model.GetBasePoint());
    EXPECT_EQ(FieldText(u"mPPVParent.mPPViewer.mCaption"), VQString(u"Scene 1 of 1"));
    // The base point's large picture is on show in the viewer.
    VQString id;
    model.GetBasePoint()->GetPointID().Format(&id);
    EXPECT_TRUE(Member(u"mPPVParent.mPPViewer.mPicture").Dereference()->GetType() == kActionMovieClip) << "no picture";
    EXPECT_TRUE(host.timerRunning);
    EXPECT_GT(host.timerPeriod, 0);
    // The root carries the natives and the window's name.
    EXPECT_EQ(Member(u"OnButtonPressed").Dereference()->GetType(), kActionNativeFunction);
    EXPECT_EQ(Member(u"OnPointChanged").Dereference()->GetType(), kActionNativeFunction);
    EXPECT_EQ(Member(u"__mVQWindow__").ToNumber(), double(model.GetSerial()));
}

// Each layout is the arrangement its gallery picture shows ("No Notes", "Notes at Bottom",
// "Notes at Top", "Notes on Left", "Notes on Right"), with the parts the window uses.
TEST_F(TakeAwayWindow, EachLayoutIsTheArrangementItsGalleryPictureShows) {
    const char* const notes[VQTakeAwayTemplates::kLayoutCount] = {"none", "below", "above", "left", "right"};
    for (int layout = 0; layout < VQTakeAwayTemplates::kLayoutCount; ++layout) {
        SCOPED_TRACE(layout);
        TemplateMovie movie = ReadTemplate(layout);
        ASSERT_NE(movie.dictionary, nullptr);
        const VQTakeAwayTemplates::Layout& expected = VQTakeAwayTemplates::kLayouts[layout];
        EXPECT_EQ(movie.frame, VQRect(0, 0, expected.stageWidthTwips, expected.stageHeightTwips));
        EXPECT_EQ(movie.frameRate, 30 << 8);
        VQPresentationPlaybackPoint* chain = MakeChain(2);
        chain->ExportPreviews(movie.dictionary, 1.0, u"__VQPPV-%s", false);
        ASSERT_TRUE(model.SetTakeAway(movie.frame, movie.dictionary, chain, VQUniqueID(), movie.background,
                                      movie.frameRate));
        movie.dictionary->Release();
        EXPECT_NE(model.GetViewerClip(), nullptr);
        EXPECT_NE(model.GetNotesField(), nullptr);
        for (const Model::ButtonRow& row : Model::kButtons)
            EXPECT_EQ(Member(row.clip).Dereference()->GetType(), kActionMovieClip) << VQString(row.clip).ToUtf8();
        EXPECT_EQ(FieldText(u"mPPVParent.mPPViewer.mCaption"), VQString(u"Scene 1 of 1"));
        EXPECT_EQ(NotesPlaceOf(model), notes[layout]);
        model.Reset();
    }
}

TEST_F(TakeAwayWindow, TheStudiosFormStartsFromANewPointForTheFirstScene) {
    TemplateMovie movie = ReadTemplate();
    VQPresentationPlaybackPoint* chain = MakeChain(3);
    const VQUniqueID first = chain->GetPointID();
    chain->ExportPreviews(movie.dictionary, 1.0, u"__VQPPV-%s", false);
    VQUniqueID presentation;
    ASSERT_TRUE(model.SetTakeAway(movie.frame, movie.dictionary, chain, presentation, movie.background, movie.frameRate));
    movie.dictionary->Release();
    ASSERT_NE(model.GetBasePoint(), nullptr);
    EXPECT_NE(model.GetBasePoint(), model.GetChain());
    EXPECT_EQ(model.GetBasePoint()->GetPointID(), first);
    EXPECT_EQ(model.GetBasePoint()->GetNext(), nullptr);
    EXPECT_EQ(model.GetCurrentPoint(), model.GetBasePoint());
    EXPECT_EQ(model.GetPresentationID(), presentation);
    EXPECT_EQ(host.focusTaken, 1);
    // A missing dictionary or chain is refused and leaves the window empty.
    EXPECT_FALSE(model.SetTakeAway(movie.frame, nullptr, MakeChain(1), presentation, 0, 0));
    EXPECT_FALSE(model.HasTakeAway());
    EXPECT_EQ(model.GetPlayer(), nullptr);
}

TEST_F(TakeAwayWindow, CommandStatesFollowThePointShownAndTheLiveFlags) {
    struct Case {
        const char* what;
        int snapshots;
        int stepsForward;
        int32_t flags;
        bool begin, previous, playPause, playChecked, next, end;
    };
    const Case cases[] = {
        {"a single point", 1, 0, 0, false, false, false, false, false, false},
        {"first of three", 3, 0, 0, false, false, false, false, true, true},
        {"middle of three", 3, 1, 0, true, true, false, false, true, true},
        {"last of three", 3, 2, 0, true, true, false, false, false, false},
        {"live, not following", 3, 1, Model::kFlagLive, true, true, true, false, true, true},
        {"live and following", 3, 1, Model::kFlagLive | Model::kFlagFollowing, false, false, true, true, false, false},
        {"following without live", 3, 1, Model::kFlagFollowing, false, true, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(5, c.snapshots);
        for (int i = 0; i < c.stepsForward; ++i) model.ExecuteCommand(Model::kCommandNext);
        model.SetFlags(uint32_t(c.flags));
        EXPECT_EQ(model.GetCommandState(Model::kCommandBegin).enabled, c.begin);
        EXPECT_EQ(model.GetCommandState(Model::kCommandPrevious).enabled, c.previous);
        EXPECT_EQ(model.GetCommandState(Model::kCommandPlayPause).enabled, c.playPause);
        EXPECT_EQ(model.GetCommandState(Model::kCommandPlayPause).checked, c.playChecked);
        EXPECT_EQ(model.GetCommandState(Model::kCommandNext).enabled, c.next);
        EXPECT_EQ(model.GetCommandState(Model::kCommandEnd).enabled, c.end);
        // The idle update puts the same states into the movie's buttons.
        model.UpdateCommandUI();
        EXPECT_EQ(Flag(u"mBeginButton.mDisabled"), !c.begin);
        EXPECT_EQ(Flag(u"mPrevButton.mDisabled"), !c.previous);
        EXPECT_EQ(Flag(u"mPlayPauseButton.mDisabled"), !c.playPause);
        EXPECT_EQ(Flag(u"mPlayPauseButton.mToggled"), c.playChecked);
        EXPECT_EQ(Flag(u"mNextButton.mDisabled"), !c.next);
        EXPECT_EQ(Flag(u"mEndButton.mDisabled"), !c.end);
    }
}

TEST_F(TakeAwayWindow, TheCommandsPageThroughTheLine) {
    Open(4, 4);
    const std::vector<VQUniqueID> ids = LineIds(model.GetBasePoint());
    auto shown = [&] { return model.GetCurrentPoint()->GetPointID(); };
    model.ExecuteCommand(Model::kCommandEnd);
    EXPECT_EQ(shown(), ids[3]);
    EXPECT_EQ(FieldText(u"mPPVParent.mPPViewer.mCaption"), VQString(u"Scene 4 of 4"));
    model.ExecuteCommand(Model::kCommandPrevious);
    EXPECT_EQ(shown(), ids[2]);
    model.ExecuteCommand(Model::kCommandBegin);
    EXPECT_EQ(shown(), ids[0]);
    model.ExecuteCommand(Model::kCommandPrevious);  // nothing before the first
    EXPECT_EQ(shown(), ids[0]);
    model.ExecuteCommand(Model::kCommandNext);
    EXPECT_EQ(shown(), ids[1]);
    // Play and pause only while live: following shows the latest point at once.
    model.ExecuteCommand(Model::kCommandPlayPause);
    EXPECT_EQ(model.GetFlags() & Model::kFlagFollowing, 0u);
    model.SetFlags(Model::kFlagLive);
    model.ExecuteCommand(Model::kCommandPlayPause);
    EXPECT_NE(model.GetFlags() & Model::kFlagFollowing, 0u);
    EXPECT_EQ(shown(), ids[3]);
    model.ExecuteCommand(Model::kCommandPlayPause);
    EXPECT_EQ(model.GetFlags() & Model::kFlagFollowing, 0u);
}

TEST_F(TakeAwayWindow, ClickingTheMoviesButtonsPostsTheirCommands) {
    Open(3, 3);
    model.UpdateCommandUI();
    // The template's buttons call the root's native with themselves; the window posts the
    // row's command and runs it later.
    Click(ButtonX(3), kButtonRowY);
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted.front(), Model::kCommandNext);
    host.RunPosted(model);
    EXPECT_EQ(model.GetCurrentPoint(), model.GetBasePoint()->GetNext());
    model.UpdateCommandUI();
    Click(ButtonX(4), kButtonRowY);
    Click(ButtonX(0), kButtonRowY);
    ASSERT_EQ(host.posted.size(), 2u);
    EXPECT_EQ(host.posted[0], Model::kCommandEnd);
    EXPECT_EQ(host.posted[1], Model::kCommandBegin);
    host.RunPosted(model);
    EXPECT_EQ(model.GetCurrentPoint(), model.GetBasePoint());
    // A disabled button (Previous at the first point) posts nothing.
    model.UpdateCommandUI();
    Click(ButtonX(1), kButtonRowY);
    EXPECT_TRUE(host.posted.empty());
}

TEST_F(TakeAwayWindow, OnlyTheFiveButtonNamesPostCommands) {
    Open(2, 2);
    VQRenderActionObject root(model.GetRootClip());
    // Another clip, a clip whose name differs only in case, and values that are no clips.
    Call(root, u"createEmptyMovieClip", {VQRenderActionObject(u"mbeginbutton"), VQRenderActionObject(int32_t(50))});
    Call(root, u"OnButtonPressed", {Member(u"mTextArea")});
    Call(root, u"OnButtonPressed", {Member(u"mbeginbutton")});
    Call(root, u"OnButtonPressed", {VQRenderActionObject(u"mBeginButton")});
    Call(root, u"OnButtonPressed", {});
    EXPECT_TRUE(host.posted.empty());
    Call(root, u"OnButtonPressed", {Member(u"mEndButton")});
    ASSERT_EQ(host.posted.size(), 1u);
    EXPECT_EQ(host.posted.front(), Model::kCommandEnd);
}

TEST_F(TakeAwayWindow, NotesAreKeptPerPointAsTheViewerMoves) {
    Open(3, 3, {u"chain notes 1"});
    VQRenderActionTextField* field = model.GetNotesField();
    ASSERT_NE(field, nullptr);
    VQPresentationPlaybackPoint* first = model.GetBasePoint();
    VQPresentationPlaybackPoint* second = first->GetNext();
    field->SetText(VQString(u"first scene notes"));
    model.ExecuteCommand(Model::kCommandNext);
    EXPECT_EQ(NotesText(first), VQString(u"first scene notes"));
    EXPECT_EQ(field->GetText(), VQString());
    field->SetText(VQString(u"second"));
    model.ExecuteCommand(Model::kCommandBegin);
    EXPECT_EQ(field->GetText(), VQString(u"first scene notes"));
    EXPECT_EQ(NotesText(second), VQString(u"second"));
    // The movie telling of a value that is no point changes nothing.
    VQRenderActionObject root(model.GetRootClip());
    Call(root, u"OnPointChanged", {VQRenderActionObject(u"not a point"), Member(u"mPPVParent.mPPViewer.mCurrent")});
    EXPECT_EQ(model.GetCurrentPoint(), first);
    EXPECT_EQ(field->GetText(), VQString(u"first scene notes"));
}

TEST_F(TakeAwayWindow, NotesTypedWithoutMovingAreWritten) {
    Open(2, 1);
    model.GetNotesField()->SetText(VQString(u"typed and closed"));
    VQTakeAwayRecord record;
    ASSERT_TRUE(model.WriteRecord(record));
    Model reopened{host};
    ASSERT_TRUE(reopened.LoadRecord(record));
    EXPECT_EQ(NotesText(reopened.GetBasePoint()), VQString(u"typed and closed"));
    EXPECT_EQ(reopened.GetNotesField()->GetText(), VQString(u"typed and closed"));
}

// Without the mend the first count reply reset a take-away that had no history yet, and
// the notes typed into its first snapshot went with it, without a question.
TEST_F(TakeAwayWindow, NotesTypedBeforeTheFirstJoinAreKeptWhenAPresenterAnswers) {
    Open(3, 0, {u"the author's notes"});
    const std::vector<VQUniqueID> chain = LineIds(model.GetChain());
    // Nothing the audience made yet: no notes, or the scene's own.
    EXPECT_FALSE(model.HoldsAudienceNotes());
    model.GetNotesField()->SetText(VQString(u"the author's notes"));
    EXPECT_FALSE(model.HoldsAudienceNotes());
    model.GetNotesField()->SetText(VQString(u"ask about the costs"));
    EXPECT_TRUE(model.HoldsAudienceNotes());

    // A presenter's count reply (anybody's, for that matter): the user is asked, and
    // nothing goes before the answer.
    VQManualTimerClock clock;
    LiveTestNet net;
    LiveTestTransport transport(net, kLiveTestAudienceHost);
    VQLiveSettings settings;
    settings.SetAudience();
    VQLiveSender sender(settings, transport);
    VQLiveAudience audience(model, sender, clock, 2000);
    audience.Start();
    VQLivePacket reply(model.GetPresentationID(), 1000);
    reply.Set(VQLiveCode::kCount, chain[1], 2000, 2);
    audience.OnDatagram(reply.GetBytes(), VQLivePacket::kSize, {kLiveTestPresenterHost, 40000});
    EXPECT_EQ(host.questions, 1);
    EXPECT_EQ(LineIds(model.GetBasePoint()), std::vector<VQUniqueID>{chain[0]});
    audience.AnswerHistoryQuestion(true);
    EXPECT_EQ(LineIds(model.GetBasePoint()), (std::vector<VQUniqueID>{chain[0], chain[1]}));
    EXPECT_EQ(NotesText(model.GetBasePoint()), VQString(u"ask about the costs"));
}

TEST_F(TakeAwayWindow, SnapshotsAreAddedOncePerVisitWithTheChainsNotes) {
    Open(3, 0, {u"notes of A", u"notes of B"});
    const std::vector<VQUniqueID> chain = LineIds(model.GetChain());
    model.DestroySnapshots();
    EXPECT_EQ(model.GetBasePoint(), nullptr);
    EXPECT_EQ(model.GetCurrentPoint(), nullptr);
    // The first snapshot heads the line (and answers false); the viewer starts from it.
    EXPECT_FALSE(model.AddSnapshotPoint(chain[0]));
    EXPECT_EQ(model.GetCurrentPoint(), model.GetBasePoint());
    EXPECT_TRUE(model.AddSnapshotPoint(chain[0]));  // already the last: not again
    EXPECT_TRUE(model.AddSnapshotPoint(chain[1]));
    EXPECT_TRUE(model.AddSnapshotPoint(chain[0]));  // reached again later: added again
    const std::vector<VQUniqueID> line = LineIds(model.GetBasePoint());
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[0], chain[0]);
    EXPECT_EQ(line[1], chain[1]);
    EXPECT_EQ(line[2], chain[0]);
    EXPECT_EQ(NotesText(model.GetBasePoint()->GetNext()), VQString(u"notes of B"));
    EXPECT_EQ(FieldText(u"mPPVParent.mPPViewer.mCaption"), VQString(u"Scene 1 of 3"));
    // Following live, the latest snapshot is shown; paused, the view stays.
    model.SetFlags(Model::kFlagLive | Model::kFlagFollowing);
    model.ShowLatestSnapshot();
    EXPECT_EQ(model.GetCurrentPoint(), model.GetBasePoint()->GetNext()->GetNext());
    model.SetFlags(Model::kFlagLive);
    model.ExecuteCommand(Model::kCommandBegin);
    model.AddSnapshotPoint(chain[2]);
    model.ShowLatestSnapshot();
    EXPECT_EQ(model.GetCurrentPoint(), model.GetBasePoint());
    EXPECT_TRUE(model.ChainHoldsPoint(chain[2]));
    EXPECT_FALSE(model.ChainHoldsPoint(VQUniqueID()));
}

TEST_F(TakeAwayWindow, AReopenedTakeAwayKeepsItsSnapshotsAndNotesWithLiveFlagsCleared) {
    Open(3, 0);
    const std::vector<VQUniqueID> chain = LineIds(model.GetChain());
    model.AddSnapshotPoint(chain[1]);
    model.AddSnapshotPoint(chain[2]);
    model.ExecuteCommand(Model::kCommandEnd);
    model.GetNotesField()->SetText(VQString(u"the last scene"));
    model.SetFlags(Model::kFlagLive | Model::kFlagFollowing | Model::kFlagHistory);
    VQTakeAwayRecord record;
    ASSERT_TRUE(model.WriteRecord(record));
    std::vector<uint8_t> image;
    ASSERT_EQ(VQTakeAwayImage::Write(record, image), VQTakeAwayImage::Result::ok);

    Model reopened{host};
    ASSERT_TRUE(reopened.LoadRecordImage(image.data(), image.size()));
    EXPECT_EQ(reopened.GetFlags(), uint32_t(Model::kFlagHistory));
    EXPECT_EQ(reopened.GetPresentationID(), model.GetPresentationID());
    const std::vector<VQUniqueID> line = LineIds(reopened.GetBasePoint());
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line[1], chain[1]);
    EXPECT_EQ(line[2], chain[2]);
    reopened.ExecuteCommand(Model::kCommandEnd);
    EXPECT_EQ(reopened.GetNotesField()->GetText(), VQString(u"the last scene"));
}

TEST_F(TakeAwayWindow, ADamagedRecordLeavesAnEmptyWindowWithAFreshId) {
    Open(2, 1);
    const VQUniqueID before = model.GetPresentationID();
    const int focus = host.focusTaken;
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(model.LoadRecordImage(junk, sizeof junk));
    EXPECT_FALSE(model.HasTakeAway());
    EXPECT_EQ(model.GetPlayer(), nullptr);
    EXPECT_FALSE(host.timerRunning);
    EXPECT_NE(model.GetPresentationID(), before);
    EXPECT_EQ(host.focusTaken, focus + 1);
    // An empty window writes nothing.
    VQTakeAwayRecord record = MakeTakeAwayRecord(1);
    const VQRenderDictionary* kept = record.GetDictionary();
    EXPECT_FALSE(model.WriteRecord(record));
    EXPECT_EQ(record.GetDictionary(), kept);
}

// A record with a chain that cannot be read is not loaded, whichever chain it is: a
// window holding the presentation's chain without the snapshots would write its empty
// line back over the audience's snapshots and notes.
TEST_F(TakeAwayWindow, ARecordWithAChainThatCannotBeReadIsNotLoaded) {
    // A playback point's class with bytes that are no playback point.
    const std::vector<uint8_t> junk = {0x07, 0x00, 0xFF, 0xFF, 0xFF};
    for (const bool snapshotChain : {false, true}) {
        SCOPED_TRACE(snapshotChain ? "snapshot chain" : "playback chain");
        VQTakeAwayRecord record = MakeTakeAwayRecord(3, 2, {u"first"});
        VQTakeAwayObjectRecord& damaged = snapshotChain ? record.snapshotChain : record.playbackChain;
        ASSERT_FALSE(damaged.IsNull());
        damaged.body = junk;
        Open(2, 1);
        EXPECT_FALSE(model.LoadRecord(record));
        EXPECT_FALSE(model.HasTakeAway());
        EXPECT_EQ(model.GetBasePoint(), nullptr);
        EXPECT_EQ(model.GetPlayer(), nullptr);
        VQTakeAwayRecord written;
        EXPECT_FALSE(model.WriteRecord(written));
    }
}

TEST_F(TakeAwayWindow, FollowingIgnoresKeysAndAClickIntoTheNotesStopsIt) {
    Open(2, 2);
    model.SetFlags(Model::kFlagLive | Model::kFlagFollowing);
    VQRenderActionTextField* field = model.GetNotesField();
    model.OnKey(0x41, u'a', 6);
    model.OnKey(0x41, u'a', 7);
    EXPECT_EQ(field->GetText(), VQString());
    // The notes area lies under the buttons, across the stage.
    Click(600, 900 - 20 - 60);
    EXPECT_EQ(model.GetFlags(), uint32_t(Model::kFlagLive));
    EXPECT_EQ(host.cursor, 3);
    model.OnKey(0x41, u'a', 6);
    model.OnKey(0x41, u'a', 7);
    EXPECT_EQ(field->GetText(), VQString(u"a"));
}

TEST_F(TakeAwayWindow, TheTimerDrawsTheMovieAndAnEmptyClientAreaUsesTheMoviesSize) {
    Open(2, 1);
    host.now += 100;
    model.OnTimer();
    EXPECT_TRUE(model.HasRendered());
    host.client = VQRect(0, 0, 0, 0);
    model.OnSize();
    EXPECT_EQ(model.GetPlayer()->GetViewRect(), VQRect(0, 0, 1200, 900));
    model.Reset();
    EXPECT_FALSE(host.timerRunning);
    EXPECT_FALSE(model.HasRendered());
}

// Movie bounds come from the take-away file: the widest a file can give still makes a
// view of a whole, non-negative size.
TEST_F(TakeAwayWindow, TheWidestMovieBoundsOfAFileGiveASaneView) {
    VQTakeAwayRecord record = MakeTakeAwayRecord(3, 2, {u"first"});
    record.movieBounds = VQRect(-INT32_MAX, -INT32_MAX, INT32_MAX, INT32_MAX);
    Open(2, 1);
    host.client = VQRect(0, 0, 0, 0);
    ASSERT_TRUE(model.LoadRecord(record));
    host.now += 100;
    model.OnTimer();
    model.OnSize();
    ASSERT_NE(model.GetPlayer(), nullptr);
    const VQRect view = model.GetPlayer()->GetViewRect();
    EXPECT_EQ(view.left, 0);
    EXPECT_EQ(view.top, 0);
    EXPECT_GT(view.right, 0);
    EXPECT_GT(view.bottom, 0);
}

}  // namespace
