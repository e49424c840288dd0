// The theme-protocol natives of extended clips as a theme movie calls them, on a player
// that answers for the presentation and records what it hears.

#include <gtest/gtest.h>

#include "natives_movie_support.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "player/text/VQRenderActionTextFormatBlockList.h"
#include "presentation/data/VQActionTextFieldData.h"

namespace {
VQActionTextFieldData TextData(const char16_t* text) {
    VQActionTextFieldData data;
    VQRenderActionTextFormatBlockList runs;
    runs.text = text;
    data.SetTextFormat(runs);
    return data;
}

// Plays the protocol movie with two live text data whose handles the frame script finds
// on the root ("textHandle" and "emptyHandle").
std::string PlayProtocolMovie(NativesTestRenderer& player) {
    VQActionTextFieldData text = TextData(u"Hello");
    VQActionTextFieldData empty = TextData(u"");
    std::string error;
    if (!player.LoadTestMovie("natives_protocol", error)) return error;
    VQPlayerDisplayObject* root = player.GetLevelInstance(0);
    root->SetMember(u"textHandle", VQRenderActionObject(double(text.GetTextHandle(&player.textHandles))));
    root->SetMember(u"emptyHandle", VQRenderActionObject(double(empty.GetTextHandle(&player.textHandles))));
    player.TickAt(0);
    player.TickAt(100);
    return NativesTraceText(player.collector.traces);
}
}  // namespace

// (Undefined values trace as empty texts; a clip made by new has no path.)
// Covers: the "__VQActor" constructor's members (on a new actor, on a clip, nothing on a
// plain object), "__VQMovieClip"; "VQAddActorInterval" tells the presentation and clears
// "mSequenceIntervalID"; "VQExecuteAddActor"; actor and sound-actor instances with their
// names, members and properties (NaN and infinite values are not set), and the cases
// that make none; the show's state and the swallowed click; text properties by handle,
// the empty text shown while editing, unknown handles and a wrong field.
TEST(NativesProtocol, TheThemeProtocolNativesWhileEditing) {
    NativesTestRenderer player;
    player.playing = false;
    EXPECT_EQ(PlayProtocolMovie(player),
              "actor class\n"
              "  movieclip id=-1 vars=null name='' parent=null do=true\n"
              "  movieclip \n"
              "  id=-1 vars=null name='' parent=null do=true\n"
              "add actor\n"
              "  id=-1\n"
              "actor instances\n"
              "  _level0.holder.VQA7 true 7 x=10 y=20 r=45 xs=50 ys=60 a=70\n"
              "  _level0.holder.VQA8 x=0 y=0 a=100\n"
              "  missing symbol \n"
              "  parent not a clip \n"
              "  wrong this \n"
              "  _level0.VQSA3 true 3 x=1 a=50\n"
              "show state\n"
              "  playing false \n"
              "text properties\n"
              "  'Hello' a=100\n"
              "  '<empty>' a=50\n"
              "  '<empty>' a=50\n"
              "end\n");
    EXPECT_EQ(NativesTraceText(player.events),
              "constructed \n"
              "constructed _level0.holder\n"
              "add _level0.holder args true\n"
              "constructed _level0.holder\n");
    EXPECT_EQ(player.ignoredClicks, 1);
    EXPECT_TRUE(player.collector.reports.empty());
}

// During a show an empty text stays empty.
TEST(NativesProtocol, AnEmptyTextDuringAShowShowsNothing) {
    NativesTestRenderer player;
    const std::string text = PlayProtocolMovie(player);
    EXPECT_NE(text.find("  playing true \n"), std::string::npos) << text;
    EXPECT_NE(text.find("text properties\n  'Hello' a=100\n  '' a=100\n"), std::string::npos) << text;
}
