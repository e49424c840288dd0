/*
 * Provides the player that the native tests run their movies in, along with a helper that joins
 * trace lines. Construction routes the engine's trace output to the player's collector and
 * installs the script extensions and natives; destruction puts the former sink back. The callbacks
 * turn what the natives report into text events, which tests can compare as strings.
 */
#include "natives_movie_support.h"

#include "presentation/extensions/VQScriptExtensions.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "render/raster/VQRasterWorkers.h"
#include "script/exec/VQActionEngine.h"

// The former sink is saved in the initializer, before the body replaces it.
NativesTestRenderer::NativesTestRenderer() : m_savedSink(VQActionEngine::Get().GetTraceSink()) {
    InitRasterWorkers(1);
    VQActionEngine::Get().SetTraceSink(&collector);
    VQInstallScriptExtensions(*this);
    VQInstallPresentationNatives(*this);
}

NativesTestRenderer::~NativesTestRenderer() {
    // Shutdown runs while the collector is still the sink. The sink is restored before the members
    // are destroyed, so the engine is not left pointing at a dead collector.
    Shutdown();
    VQActionEngine::Get().SetTraceSink(m_savedSink);
}

VQPlayerMovieClip* NativesTestRenderer::CreateMovieClip(VQRenderActionButton* parent,
                                                        const VQRenderPlaceObject& placement,
                                                        VQRenderDictionary* dictionary) {
    // Clips made here are of the extended type, which the tests and callbacks work with.
    return VQRenderActionMovieClipEx::Create(this, parent, placement, dictionary);
}

void NativesTestRenderer::OnAddActorInterval(VQRenderActionMovieClipEx* clip, const VQRenderActionObject& arguments,
                                             const VQRenderActionObject& preview) {
    VQRenderActionObject tag;
    // A missing tag is not an error: the result is ignored and the text of the untouched value is
    // recorded.
    VQRenderActionObject(arguments).GetMember(u"tag", tag);
    events.push_back("add " + clip->ToText().ToUtf8() + " " + tag.ToText().ToUtf8() + " " +
                     preview.ToText().ToUtf8());
}

void NativesTestRenderer::OnActorConstructed(VQRenderActionMovieClipEx* clip) {
    events.push_back("constructed " + clip->ToText().ToUtf8());
}

void NativesTestRenderer::OnSequenceCallback(VQRenderActionObject* clip, const VQRenderActionObject& info) {
    events.push_back("sequence " + (clip ? clip->ToText().ToUtf8() : std::string("null")) + " " +
                     info.ToText().ToUtf8());
}

VQRenderActionMovieClipEx* NativesTestRenderer::GetPresentationClip() {
    return VQRenderActionMovieClipEx::From(GetLevelInstance(0));
}

bool NativesTestRenderer::LoadTestMovie(const std::string& name, std::string& error) {
    const std::string path = std::string(VQ_PRESENTATION_TEST_MOVIES) + "/" + name + ".swf";
    if (!LoadMovieFile(path, 0)) {
        error = path + ": cannot read the movie";
        return false;
    }
    const VQRect frame = GetMovieFrameRect();
    // The frame is in twips, 20 to a pixel, so a width of 11000 gives a view 550 wide.
    SetViewRect(VQRect(0, 0, (frame.right - frame.left) / 20, (frame.bottom - frame.top) / 20), false);
    return true;
}

std::string NativesTraceText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}
