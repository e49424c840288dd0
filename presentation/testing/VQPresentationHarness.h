#pragma once
// A headless show for tests, fuzz targets and benchmarks: a theme movie opened in a
// presentation renderer driven by a manual clock, a presentation built in code (a chain
// of scenes with actions, read in through the players' stored form), keys and clicks,
// the trace of what the theme tells the engine, and the live datagrams the show sends,
// received on a loopback socket.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/uniqueid/VQUniqueID.h"
#include "platform/network/VQUdpSocket.h"
#include "presentation/live/VQLivePacket.h"
#include "presentation/live/VQLiveSender.h"
#include "presentation/renderer/VQPresentationRenderer.h"

class VQPresentation;
class VQPresentationPlaybackPoint;
class VQPresentationPointAction;
class VQRenderDictionary;
class VQRenderSoundMixerServices;

// A movie file read into a new dictionary whose source is the file (one reference for the
// caller), or null when the file cannot be read as a movie.
VQRenderDictionary* VQReadMovieDictionary(const std::string& path);

// The renderer of the harness: it writes every hand-off of the theme's natives to a trace
// before the presentation takes it.
class VQHarnessRenderer : public VQPresentationRenderer {
public:
    explicit VQHarnessRenderer(int64_t timeBase = 0) : VQPresentationRenderer(timeBase) {}
    void OnAddActorInterval(VQRenderActionMovieClipEx* clip, const VQRenderActionObject& arguments,
                            const VQRenderActionObject& preview) override;
    void OnActorConstructed(VQRenderActionMovieClipEx* clip) override;
    void OnSequenceCallback(VQRenderActionObject* clip, const VQRenderActionObject& info) override;
    std::vector<std::string> trace;
};

// One action of a scene built in code.
struct VQHarnessAction {
    std::u16string name = u"VQAddActor";  // the theme function
    int32_t actorId = 1;
    std::u16string symbol = u"PlainPanel";
    std::u16string targetPath;            // empty: the actor's own clip
    int32_t startTime = 0;                // milliseconds after the scene starts
    int32_t depth = 1;
    int32_t x = 0, y = 0;                 // stage pixels
    double seconds = -1;                  // "VQTransformDuration" (none when negative)
    int32_t predecessorIndex = -1;        // an earlier action of the same scene it waits for
};

// One scene: its delay and actions, and the branches entered from it.
struct VQHarnessScene {
    int32_t delay = -1;
    std::vector<VQHarnessAction> actions;
    std::vector<std::vector<VQHarnessScene>> branches;
};

class VQPresentationHarness {
public:
    // The clock starts at a time other than 0 (a tick at 0 never runs the show).
    static constexpr int64_t kStartTime = 1000;
    static constexpr int64_t kFrameMs = 1000 / 24;

    VQPresentationHarness();
    ~VQPresentationHarness();
    VQPresentationHarness(const VQPresentationHarness&) = delete;
    VQPresentationHarness& operator=(const VQPresentationHarness&) = delete;

    // Opens a theme movie at 24 frames a second on a stage of 800 x 600 pixels, 1:1.
    bool OpenTheme(const std::string& path);
    // The theme movies made at build time, by name ("plain", "cycle_next" ...).
    static std::string ThemePath(const std::string& name);

    // A chain of scenes (the main line) with their branches; the scenes are named "S1",
    // "S2" ... and branch scenes "S2.1.1" ... Every id is made from the name.
    static VQPresentationPlaybackPoint* BuildChain(const std::vector<VQHarnessScene>& scenes);
    static VQPresentationPointAction* MakeAction(const VQHarnessAction& wanted, int32_t actionId);
    // The presentation reads the chain in the players' stored form (the chain is not
    // taken) and is attached to the renderer; the live sender is given when one is set up.
    bool Load(const std::vector<VQHarnessScene>& scenes, uint32_t options = 0);
    bool LoadChain(VQPresentationPlaybackPoint* head, uint32_t options = 0);
    // Stored playback-form bytes straight from a fuzzer or a file; false when they do not
    // read.
    bool LoadBytes(const uint8_t* bytes, size_t size);

    // The show: Play renders the scenes' previews first, Start only starts the show.
    void Play(bool fromHead = true);
    void Start(bool fromHead = true);
    void Stop();
    // Moves the clock on by ms in frame steps, ticking the renderer at each.
    void Run(int64_t ms, bool render = false);
    // One tick at the current clock time.
    void TickNow(bool render = false);
    // A key pressed and released (Windows key code and character); whether the show took it.
    bool Key(uint16_t keyCode, uint16_t charCode = 0);
    // A click (move, down, up) at a view point.
    void Click(int32_t x, int32_t y);

    // The current scene's name ("" without one) and the trace of scenes made current.
    std::string CurrentName() const;
    static std::string NameOf(const VQUniqueID& id);
    static VQUniqueID IdOf(const std::string& name);

    // Live datagrams: a loopback socket receives what the show sends (the peer port is
    // the socket's own, the address loopback). Call before Load.
    bool EnableLive();
    // The datagrams received so far (read from the socket first).
    const std::vector<VQLivePacket>& Received();

    // A mixer stand-in that only keeps its mute flag (owned by the renderer).
    VQRenderSoundMixerServices* InstallMuteMixer();

    // Called with every rectangle the player reports drawn: by the ticks of Run and
    // TickNow, and by keys and clicks (what a window repaints from the player's bitmap).
    std::function<void(const VQRect&)> onDrawn;

    VQHarnessRenderer& Renderer() { return *m_renderer; }
    VQPresentation* Presentation() const { return m_presentation; }
    int64_t Now() const { return m_now; }
    std::vector<std::string>& Trace() { return m_renderer->trace; }

private:
    void Drawn(const VQRect& rect);

    std::unique_ptr<VQHarnessRenderer> m_renderer;
    VQPresentation* m_presentation = nullptr;  // counted
    int64_t m_now = kStartTime;
    // Live.
    VQLiveSettings m_settings;
    std::unique_ptr<VQLiveUdpTransport> m_transport;
    std::unique_ptr<VQLiveSender> m_sender;
    VQUdpSocket m_socket;
    std::vector<VQLivePacket> m_received;
};
