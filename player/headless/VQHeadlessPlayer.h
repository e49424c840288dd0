#pragma once
// VQHeadlessPlayer: the player without a window, for the tools and the conformance tests.
// It loads a movie file into level 0, plays frames on a clock it drives itself (frame n
// at (n - 1) frame periods, so the first tick makes every clock ready), injects the input
// events of a corpus test after the frame they follow (up to each Wait), and draws the
// stage as it stands into a picture.
//
// Mouse events go to the player's mouse entry at the view point of their stage pixel (a
// press or release away from the pointer moves it there first, as in a window), key events
// (KeyDown, KeyUp, TextInput, TextControl) to its key entry, a key down and the character
// it types as one event; the keys held down, and those pressed an odd number of times
// (toggled), answer the host's key-state question. An event the player cannot take (a key name it
// does not know) is reported through the report callback and skipped; Wait events pace
// the frames.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "player/core/VQRenderer.h"

class VQHeadlessPlayer {
public:
    // One event of a corpus test's input.json.
    struct InputEvent {
        std::string type;  // MouseMove, MouseDown, MouseUp, KeyDown, KeyUp, TextInput, TextControl, Wait
        int x = 0, y = 0;  // stage pixels, for mouse events
        std::string button;  // MouseDown and MouseUp: "Left", "Middle" or "Right" (empty: left)
        std::string key;   // KeyDown and KeyUp: a key name, or the character of a character key
        std::string text;  // TextInput: the text typed (UTF-8); TextControl: the control's name
    };

    VQHeadlessPlayer();
    ~VQHeadlessPlayer();
    VQHeadlessPlayer(const VQHeadlessPlayer&) = delete;
    VQHeadlessPlayer& operator=(const VQHeadlessPlayer&) = delete;

    // Reads the movie into level 0; false with a message when it cannot be read.
    bool Load(const std::string& path, std::string& error);
    // Reads the events of an input.json; false with a message when it is not one.
    bool LoadInput(const std::string& path, std::string& error);
    static bool ParseInput(const std::string& text, std::vector<InputEvent>& events, std::string& error);
    // Where unsupported input events are reported (one line each).
    std::function<void(const std::string&)> m_report;

    // Plays n more frames (the first frame of the movie counts as frame 1).
    void PlayFrames(int frames);
    int GetFramesPlayed() const { return m_framesPlayed; }
    // The frame count the level 0 movie declares (read when it loads).
    int GetFrameCount() const { return m_frameCount; }
    // Draws the stage as it stands at the scale (view pixels a stage pixel) with the
    // anti-aliasing factor (4, 2 or 1: the player's high, medium and low quality).
    void Render(double scale, int factor);
    int32_t GetPixelWidth() const { return m_width; }
    int32_t GetPixelHeight() const { return m_height; }
    // The picture of the last Render as RGBA bytes with straight alpha, rows from the top.
    const std::vector<uint8_t>& GetRGBA() const { return m_rgba; }
    // The largest picture Render draws (in tiles of the rasterizer's largest target): 16384
    // pixels a side and 33,554,432 pixels (128 MB) in all. A stage larger than that at the
    // scale asked for, as a movie's header may declare, is drawn scaled down to fit,
    // keeping its aspect, with a note.
    static constexpr int32_t kMaxPictureSide = 16384;
    static constexpr int64_t kMaxPicturePixels = int64_t(1) << 25;
    // For tests: smaller tiles and a smaller largest picture than the defaults.
    void SetTileSide(int32_t side);
    void SetMaxPictureSide(int32_t side);
    // What the last Render had to leave out (one line each; empty when the picture is whole).
    const std::vector<std::string>& GetNotes() const { return m_notes; }

    VQRenderer& GetPlayer() { return *m_player; }
    const VQRect& GetFrameRect() const { return m_frameRect; }
    int64_t GetFramePeriod() const { return m_framePeriod; }

private:
    void DeliverInputUntilWait();
    // Copies the main rasterizer's picture (straight alpha) to its place in m_rgba.
    void CopyTile(const VQRect& tile);
    // A key event to the player's key entry; false when it names no key the entry knows.
    bool DeliverKey(const InputEvent& event);
    bool DeliverMouse(const InputEvent& event);
    // The key code of a TextControl's name (0 when unknown) and the character it types.
    static uint16_t ControlKeyOf(const std::string& name, uint16_t& character);
    // The key state a window keeps: held keys, and keys pressed an odd number of times.
    void PressKey(uint16_t key);
    void ReleaseKey(uint16_t key);

    std::unique_ptr<VQRenderer> m_player;
    VQRect m_frameRect;
    int64_t m_framePeriod = 83;
    int m_framesPlayed = 0;
    int m_frameCount = 0;
    std::vector<std::string> m_notes;
    std::vector<InputEvent> m_input;
    size_t m_nextInput = 0;
    int32_t m_width = 0, m_height = 0;
    std::vector<uint8_t> m_rgba;
    int32_t m_tileSide;
    int32_t m_maxPictureSide = kMaxPictureSide;
    std::vector<uint16_t> m_keysDown;     // virtual-key codes
    std::vector<uint16_t> m_keysToggled;  // virtual-key codes pressed an odd number of times
    int m_typedUnitsTaken = 0;            // units of the next TextInput a key down took
    bool m_mouseDown = false;
    bool m_pointerKnown = false;
    VQPoint m_pointer;  // stage pixels
};
