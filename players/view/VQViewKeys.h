#pragma once
// VQViewKeyJoiner: joins the toolkit's key events into the key presses the player takes.
// The toolkit reports a key in two steps: the key going down (its key code, which for a
// letter is the capital whatever was typed) and then, when the key makes one, the
// character typed (with shift, layout and dead keys applied). The player wants both in one
// press: the key's code and the character typed.
//
// - A key that makes no character (arrows, function keys, shift ...) is passed on when it
//   goes down, with no character.
// - Any other key waits for its character event and is passed on with that character.
// - A key pressed with a menu modifier (Alt or Ctrl) whose character never comes was
//   taken by the menus (an accelerator): neither its press nor its release reaches the
//   player. Without a modifier, a key whose character never came is passed on with the
//   character its key code makes, before its release.
// - A character without a key press of its own (an input method) is passed on with the
//   key its character makes.

#include <cstdint>
#include <functional>

class VQViewKeyJoiner {
public:
    // Receives each joined key event: the toolkit's key code, the character typed (0 when
    // none), down or up.
    using Sink = std::function<void(int toolkitKeyCode, uint32_t character, bool down)>;
    explicit VQViewKeyJoiner(Sink sink) : m_sink(std::move(sink)) {}

    // menuModifier: Alt or Ctrl was held.
    void OnKeyDown(int toolkitKeyCode, bool menuModifier);
    void OnChar(uint32_t character);
    void OnKeyUp(int toolkitKeyCode);

    // Whether a key of this code makes a character (and so waits for it).
    static bool MakesCharacter(int toolkitKeyCode);

private:
    void FlushPending();

    Sink m_sink;
    int m_pendingKey = 0;  // a key down waiting for its character, 0 when none
    bool m_pendingModifier = false;
    int m_droppedKey = 0;  // a key the menus took: its release is dropped too
};
