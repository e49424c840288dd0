/*
 * Turns plain scene descriptions into a playing presentation and records what its renderer
 * reports. The scenes become a chain of playback points, which one presentation stores to memory
 * and a second one loads, so what plays has been through the stored form. Time stands still until
 * Run moves m_now on, and the areas drawn by ticks, keys and clicks go to onDrawn. With EnableLive
 * the presentation sends its packets to a socket of the harness itself, from which Received
 * collects them.
 */
#include "presentation/testing/VQPresentationHarness.h"

#include <fstream>
#include <iterator>

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/io/VQMemoryFile.h"
#include "foundation/undo/VQUndoManager.h"
#include "player/core/VQMovieDictionary.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/data/VQActionTransformData.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/section/VQPresentationLists.h"
#include "render/raster/VQRasterWorkers.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/core/VQRenderServices.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/timeline/VQRenderPlaceObject.h"

namespace {

// References are followed first, so the trace shows the value behind them. A display object gives
// its name instead of its text form.
std::string HarnessValueText(const VQRenderActionObject& value) {
    const VQRenderActionObject* target = value.Dereference();
    if (target->IsUndefined()) return "undefined";
    if (auto* clip = dynamic_cast<const VQPlayerDisplayObject*>(target)) return clip->GetName().ToUtf8();
    return target->ToText().ToUtf8();
}

// A mixer that plays nothing and keeps only its mute flag.
class HarnessMuteMixer : public VQRenderSoundMixerServices {
public:
    VQRenderSoundChannelServices* CreateChannel() override { return nullptr; }
    bool StartChannel(VQRenderSoundChannelServices*) override { return false; }
    void StopAll() override {}
    void StopSounds(VQRenderDisplayServices*, int32_t) override {}
    void SetOwnerVolume(VQRenderDisplayServices*, int32_t) override {}
    void Pause() override {}
    bool Resume() override { return true; }
    void RetireFinishedChannels() override {}
    bool IsAnyClipBehindStream() override { return false; }
    void SetMuted(bool muted) override { m_muted = muted; }
    bool IsMuted() const override { return m_muted; }
    void Shutdown() override {}

private:
    bool m_muted = false;
};

// Builds one line of points and, by recursion, the lines that branch from it. Names follow the
// position: under the prefix S the second scene is S2, and the first scene of its first branch is
// S2.1.1. The first point goes to *head, which stays untouched when there are no scenes.
// nextActionId is shared through the recursion, so no two actions of a chain get the same id.
void HarnessBuildLine(const std::vector<VQHarnessScene>& scenes, const std::string& prefix,
                      VQPresentationPlaybackPoint* previous, VQPresentationPlaybackPoint** head, int32_t& nextActionId) {
    VQPresentationPlaybackPoint* last = nullptr;
    for (size_t i = 0; i < scenes.size(); ++i) {
        const VQHarnessScene& scene = scenes[i];
        const std::string name = prefix + std::to_string(i + 1);
        // The point is constructed after the scene before it in this line; the first of a branch
        // comes after the point it branches from, and the first of the main line after null.
        VQPresentationPlaybackPoint* point =
            VQPresentationPlaybackPoint::ConstructWithId(VQPresentationHarness::IdOf(name), last ? last : previous);
        point->SetAutoPlayDelay(scene.delay);
        // Keeps the actions in the order described, because the point's own list is filled from
        // the head and predecessorIndex counts in this order.
        std::vector<VQPresentationPointAction*> made;
        for (const VQHarnessAction& wanted : scene.actions) {
            VQPresentationPointAction* action = VQPresentationHarness::MakeAction(wanted, nextActionId++);
            // Only an action made earlier in the same scene can be the predecessor: for the third
            // action the indexes 0 and 1 count. A negative index, its own or a later one leaves
            // the action without a predecessor.
            if (wanted.predecessorIndex >= 0 && size_t(wanted.predecessorIndex) < made.size())
                action->SetPredecessor(made[size_t(wanted.predecessorIndex)]);
            made.push_back(action);
            point->GetActions()->AddHead(action);  // the newest at the head
        }
        // Branches are built before the line goes on, so their actions take the ids between those
        // of this scene and those of the next. An empty branch leaves the pointer null and is not
        // added.
        for (size_t b = 0; b < scene.branches.size(); ++b) {
            VQPresentationPlaybackPoint* branch = nullptr;
            HarnessBuildLine(scene.branches[b], name + "." + std::to_string(b + 1) + ".", point, &branch, nextActionId);
            if (branch) point->AddBranch(branch);
        }
        if (last) last->SetNext(point);
        else *head = point;
        last = point;
    }
}

}  // namespace

// ---- the renderer's trace ----

void VQHarnessRenderer::OnAddActorInterval(VQRenderActionMovieClipEx* clip, const VQRenderActionObject& arguments,
                                           const VQRenderActionObject& preview) {
    // Recorded before the base runs, so this entry stands ahead of anything the base's handling
    // adds to the trace. The other two overrides keep the same order.
    trace.push_back("interval " + (clip ? clip->GetName().ToUtf8() : std::string("null")) + " " +
                    HarnessValueText(arguments) + " " + HarnessValueText(preview));
    VQPresentationRenderer::OnAddActorInterval(clip, arguments, preview);
}

void VQHarnessRenderer::OnActorConstructed(VQRenderActionMovieClipEx* clip) {
    trace.push_back("constructed " + (clip ? clip->GetName().ToUtf8() : std::string("null")));
    VQPresentationRenderer::OnActorConstructed(clip);
}

void VQHarnessRenderer::OnSequenceCallback(VQRenderActionObject* clip, const VQRenderActionObject& info) {
    trace.push_back("done " + (clip ? HarnessValueText(*clip) : std::string("null")) + " " + HarnessValueText(info));
    VQPresentationRenderer::OnSequenceCallback(clip, info);
}

// ---- the harness ----

VQPresentationHarness::VQPresentationHarness() {
    InitRasterWorkers(1);
    m_renderer = std::make_unique<VQHarnessRenderer>(0);
    m_renderer->SetAntialiasFactor(1);
    // The renderer reads its time from m_now, so results don't depend on the real clock. The
    // callback holds this harness's address, so the harness must stay in place as long as the
    // renderer lives.
    m_renderer->m_host.time = [this]() { return m_now; };
}

VQPresentationHarness::~VQPresentationHarness() {
    if (m_presentation) {
        // The sender and the renderer are detached before the reference is given up. The renderer
        // is then destroyed here in the body, while the members its clock callback reads still
        // exist.
        m_presentation->SetLiveSender(nullptr);
        m_renderer->SetPresentation(nullptr);
        m_presentation->Release();
    }
    m_renderer.reset();
}

std::string VQPresentationHarness::ThemePath(const std::string& name) {
#ifdef VQ_THEME_MOVIES
    return std::string(VQ_THEME_MOVIES) + "/" + name + ".swf";
#else
    return name + ".swf";
#endif
}

// Returns null when the file can't be opened or parsed. Otherwise the caller gets a reference and
// must release it, as OpenTheme does.
VQRenderDictionary* VQReadMovieDictionary(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return nullptr;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    VQRenderDictionary* dictionary = VQNewMovieDictionary();
    dictionary->SetSourceName(VQString::FromUtf8(path));
    VQRenderSWFFilter reader;
    if (!reader.LoadMemory(bytes.data(), uint32_t(bytes.size()), -1, nullptr, dictionary, dictionary->GetRootSprite(),
                           false)) {
        dictionary->Release();
        return nullptr;
    }
    return dictionary;
}

bool VQPresentationHarness::OpenTheme(const std::string& path) {
    VQRenderDictionary* dictionary = VQReadMovieDictionary(path);
    if (!dictionary) return false;
    // The movie bounds are in twentieths of a pixel: 16000 by 12000 is 800 by 600 pixels, the size
    // of the view below.
    m_renderer->SetMovieBounds(VQRect(0, 0, 16000, 12000));
    m_renderer->SetViewRect(VQRect(0, 0, 800, 600), false);
    VQRenderActionMovieClipEx* clip = m_renderer->OpenMovie(dictionary, 24 << 8);
    // Gives up the reference from VQReadMovieDictionary whether or not the movie opened.
    dictionary->Release();
    return clip != nullptr;
}

// The same name gives the same id each time, so a test can work out a point's id without searching
// for it. Bytes 0 to 15 hold the name, padded with zeros, and bytes 16 to 23 the hash. NameOf
// reads back only the first part, so a longer name returns cut to 16 characters.
VQUniqueID VQPresentationHarness::IdOf(const std::string& name) {
    uint8_t bytes[VQUniqueID::kSize] = {};
    for (size_t i = 0; i < name.size() && i < 16; ++i) bytes[i] = uint8_t(name[i]);
    // The counter (what the id's text shows) is a hash of the name, never 0.
    uint64_t hash = 1469598103934665603ull;
    for (char c : name) hash = (hash ^ uint8_t(c)) * 1099511628211ull;
    // Setting the lowest bit rules out 0; hashes 6 and 7 both become 7.
    hash |= 1;
    for (int i = 0; i < 8; ++i) bytes[16 + i] = uint8_t(hash >> (8 * i));
    VQUniqueID id;
    id.SetBytes(bytes, sizeof bytes);
    return id;
}

std::string VQPresentationHarness::NameOf(const VQUniqueID& id) {
    uint8_t bytes[VQUniqueID::kSize] = {};
    id.GetBytes(bytes, sizeof bytes);
    std::string name;
    for (int i = 0; i < 16 && bytes[i]; ++i) name += char(bytes[i]);
    return name;
}

VQPresentationPointAction* VQPresentationHarness::MakeAction(const VQHarnessAction& wanted, int32_t actionId) {
    VQRenderPlaceObject placement;
    // 65536 is 1 in 16.16 fixed point, so the actor is neither scaled nor turned. The offsets are
    // pixels made into twentieths: an x of 100 is stored as 2000.
    placement.SetMatrix(VQRenderMatrix(65536, 0, 0, 65536, wanted.x * 20, wanted.y * 20));
    // The stored placement keeps its matrix only when it says it has one.
    placement.SetPlaceFlags(placement.GetPlaceFlags() | VQRenderPlaceObject::flagHasMatrix);
    placement.SetDepth(wanted.depth);
    auto* action = new VQPresentationPointAction(wanted.actorId, actionId, VQString(wanted.name.c_str()), nullptr,
                                                 &placement);
    action->SetRefCounted();
    action->SetSymbolName(VQString(wanted.symbol.c_str()));
    if (!wanted.targetPath.empty()) action->SetTargetPath(VQString(wanted.targetPath.c_str()));
    {
        // Undo recording is suspended for this block only, so setting the start time leaves no
        // undo entry.
        VQUndoRecordingSuspender quiet;
        action->SetStartTime(wanted.startTime);
    }
    // A negative length means none was wanted and leaves the variable unset, while 0 is stored as
    // a real duration.
    if (wanted.seconds >= 0) action->GetVariables().SetMember(u"VQTransformDuration", VQRenderActionObject(wanted.seconds));
    return action;
}

// The caller owns the returned head, which is null when there are no scenes. Action ids start at 1
// again for each chain, so the same scenes give the same ids.
VQPresentationPlaybackPoint* VQPresentationHarness::BuildChain(const std::vector<VQHarnessScene>& scenes) {
    VQPresentationPlaybackPoint* head = nullptr;
    int32_t nextActionId = 1;
    HarnessBuildLine(scenes, "S", nullptr, &head, nextActionId);
    return head;
}

bool VQPresentationHarness::Load(const std::vector<VQHarnessScene>& scenes, uint32_t options) {
    std::unique_ptr<VQPresentationPlaybackPoint> head(BuildChain(scenes));
    return LoadChain(head.get(), options);
}

// The points that play are new ones read from the stored bytes, so the given chain stays the
// caller's and may be deleted afterwards, as Load does. LoadBytes receives nothing but the bytes,
// so the options can reach the new presentation only through them.
bool VQPresentationHarness::LoadChain(VQPresentationPlaybackPoint* head, uint32_t options) {
    VQMemoryFile file(4096);
    {
        VQPresentation source;
        source.SetOptions(options);
        VQArchive archive(&file, VQArchive::store | VQArchive::noFlushOnDelete);
        source.SerializePlayback(archive, false, head);
        archive.Close();
    }
    return LoadBytes(file.GetData(), file.GetLength());
}

// Reads into a new presentation and replaces the current one only once that has worked. On a
// VQException the new one is released, the result is false and the presentation loaded before
// stays in place.
bool VQPresentationHarness::LoadBytes(const uint8_t* bytes, size_t size) {
    auto* presentation = new VQPresentation;
    presentation->SetRefCounted();
    presentation->AddRef();
    try {
        VQMemoryFile file(const_cast<uint8_t*>(bytes), uint32_t(size), false);
        VQArchive archive(&file, VQArchive::load);
        presentation->SerializePlayback(archive, false, nullptr);
    } catch (const VQException&) {
        presentation->Release();
        return false;
    }
    // The renderer lets go of the old presentation before the harness releases its reference.
    if (m_presentation) {
        m_renderer->SetPresentation(nullptr);
        m_presentation->Release();
    }
    m_presentation = presentation;
    // A sender that EnableLive made earlier is handed to each new presentation, so loading and
    // enabling may come in either order.
    if (m_sender) m_presentation->SetLiveSender(m_sender.get());
    m_renderer->SetPresentation(m_presentation);
    return true;
}

// Play, Start and Stop do nothing until a presentation is loaded.
void VQPresentationHarness::Play(bool fromHead) {
    if (m_presentation) m_presentation->Play(m_renderer.get(), nullptr, fromHead);
}

void VQPresentationHarness::Start(bool fromHead) {
    if (m_presentation) m_presentation->StartPlayback(m_renderer.get(), fromHead);
}

void VQPresentationHarness::Stop() {
    if (m_presentation) m_presentation->StopPlayback(m_renderer.get(), nullptr, false);
}

void VQPresentationHarness::Drawn(const VQRect& rect) {
    if (onDrawn && !rect.IsEmpty()) onDrawn(rect);
}

// Ticks at the present time without moving the clock, which Run can't do.
void VQPresentationHarness::TickNow(bool render) { Drawn(m_renderer->Tick(m_now, render)); }

void VQPresentationHarness::Run(int64_t ms, bool render) {
    const int64_t end = m_now + ms;
    while (m_now < end) {
        // The last step is cut so that the clock lands exactly on the end: were kFrameMs 40, a run
        // of 100 would tick at 40, 80 and 100. With ms at 0 or below there is no tick.
        m_now = std::min(end, m_now + kFrameMs);
        Drawn(m_renderer->Tick(m_now, render));
    }
}

bool VQPresentationHarness::Key(uint16_t keyCode, uint16_t charCode) {
    VQRect rect;
    const bool handled = m_renderer->OnKey(keyCode, charCode, 6, &rect);
    Drawn(rect);
    // Emptied between the two events, so the second report can't repeat the area of the first. The
    // result tells only whether the first event was handled.
    rect = VQRect();
    m_renderer->OnKey(keyCode, charCode, 7, &rect);
    Drawn(rect);
    return handled;
}

void VQPresentationHarness::Click(int32_t x, int32_t y) {
    VQRect rect;
    const VQPoint point(x, y);
    // Three events at one spot, with the button reported down only for the middle one; each
    // reports its own drawn area.
    for (const auto& [event, down] : {std::pair{3, false}, std::pair{4, true}, std::pair{5, false}}) {
        rect = VQRect();
        m_renderer->OnMouse(point, event, down, false, &rect);
        Drawn(rect);
    }
}

// Empty when nothing is loaded or no point is current.
std::string VQPresentationHarness::CurrentName() const {
    VQPresentationPlaybackPoint* current = m_presentation ? m_presentation->GetCurrentPlaybackPoint() : nullptr;
    return current ? NameOf(current->GetId()) : std::string();
}

bool VQPresentationHarness::EnableLive() {
    // Binding to port 0 lets the system pick a free port. That port becomes the peer port below,
    // so over loopback the sender's packets arrive at this very socket.
    if (!m_socket.Open() || !m_socket.Bind(0)) return false;
    m_settings.destination = VQUdpAddress::kLoopback;
    m_settings.peerPort = m_socket.GetLocalPort();
    m_settings.ownPort = 0;
    m_transport = std::make_unique<VQLiveUdpTransport>(m_settings);
    m_sender = std::make_unique<VQLiveSender>(m_settings, *m_transport);
    if (m_presentation) m_presentation->SetLiveSender(m_sender.get());
    return m_settings.peerPort != 0;
}

// Adds the packets now waiting to those of earlier calls and returns them all, so a test that
// wants only new ones must remember the previous count. The guard ends the loop after 10000
// receives even if packets keep coming.
const std::vector<VQLivePacket>& VQPresentationHarness::Received() {
    uint8_t buffer[VQLivePacket::kSize];
    for (int guard = 0; guard < 10000 && m_socket.IsOpen(); ++guard) {
        const VQUdpSocket::Receive got = m_socket.ReceiveExact(buffer, sizeof buffer);
        if (got == VQUdpSocket::Receive::none || got == VQUdpSocket::Receive::error) break;
        // Any other outcome skips this receive without ending the loop, so valid packets behind it
        // are still collected.
        if (got != VQUdpSocket::Receive::datagram) continue;
        VQLivePacket packet(m_presentation ? m_presentation->GetUniqueID() : VQUniqueID());
        packet.Parse(buffer, sizeof buffer);
        m_received.push_back(packet);
    }
    return m_received;
}

VQRenderSoundMixerServices* VQPresentationHarness::InstallMuteMixer() {
    // The renderer takes ownership, so the pointer returned is only borrowed and must not be
    // deleted.
    m_renderer->SetSoundMixer(std::make_unique<HarnessMuteMixer>());
    return m_renderer->GetSoundMixer();
}
