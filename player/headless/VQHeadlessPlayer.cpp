#include "player/headless/VQHeadlessPlayer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "foundation/io/VQFileAccess.h"
#include "player/core/VQMovieDictionary.h"
#include "player/core/VQPlayerFrameClock.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {

// An input list this large is no list of events a test wrote.
constexpr uint64_t kMaxInputFileBytes = 64u << 20;

// A small reader of the JSON that input.json files hold: an array of objects whose
// members are strings, numbers, arrays and objects. Only "type", "pos", "key",
// "codepoint" and "code" are kept.
class InputReader {
public:
    explicit InputReader(const std::string& text) : m_text(text) {}

    bool ReadEvents(std::vector<VQHeadlessPlayer::InputEvent>& events) {
        SkipSpace();
        if (!Take('[')) return false;
        SkipSpace();
        if (Take(']')) return true;
        for (;;) {
            VQHeadlessPlayer::InputEvent event;
            if (!ReadEvent(event)) return false;
            events.push_back(event);
            SkipSpace();
            if (Take(']')) return true;
            if (!Take(',')) return false;
        }
    }

private:
    bool ReadEvent(VQHeadlessPlayer::InputEvent& event) {
        SkipSpace();
        if (!Take('{')) return false;
        SkipSpace();
        if (Take('}')) return true;
        for (;;) {
            std::string key;
            SkipSpace();
            if (!ReadString(key)) return false;
            SkipSpace();
            if (!Take(':')) return false;
            SkipSpace();
            if (key == "type") {
                if (!ReadString(event.type)) return false;
            } else if (key == "codepoint" || key == "code") {
                if (!ReadString(event.text)) return false;
            } else if (key == "key") {
                // A key name, or {"Char": "c"} for a character key.
                if (Take('{')) {
                    SkipSpace();
                    std::string kind;
                    if (!ReadString(kind)) return false;
                    SkipSpace();
                    if (!Take(':')) return false;
                    SkipSpace();
                    if (!ReadString(event.key)) return false;
                    SkipSpace();
                    if (!Take('}')) return false;
                } else if (!ReadString(event.key)) {
                    return false;
                }
            } else if (key == "btn") {
                if (!ReadString(event.button)) return false;
            } else if (key == "pos") {
                std::vector<double> numbers;
                if (!ReadNumbers(numbers)) return false;
                if (numbers.size() >= 2) {
                    event.x = int(numbers[0]);
                    event.y = int(numbers[1]);
                }
            } else if (!SkipValue(0)) {
                return false;
            }
            SkipSpace();
            if (Take('}')) return true;
            if (!Take(',')) return false;
        }
    }

    bool ReadNumbers(std::vector<double>& numbers) {
        if (!Take('[')) return false;
        for (;;) {
            SkipSpace();
            if (Take(']')) return true;
            const char* start = m_text.c_str() + m_pos;
            char* end = nullptr;
            const double value = std::strtod(start, &end);
            if (end == start) return false;
            m_pos += size_t(end - start);
            numbers.push_back(value);
            SkipSpace();
            if (Take(']')) return true;
            if (!Take(',')) return false;
        }
    }

    bool SkipValue(int depth) {
        if (depth > 32) return false;
        SkipSpace();
        if (m_pos >= m_text.size()) return false;
        const char c = m_text[m_pos];
        std::string ignored;
        if (c == '"') return ReadString(ignored);
        if (c == '[' || c == '{') {
            const char close = c == '[' ? ']' : '}';
            ++m_pos;
            SkipSpace();
            if (Take(close)) return true;
            for (;;) {
                if (c == '{') {
                    SkipSpace();
                    if (!ReadString(ignored)) return false;
                    SkipSpace();
                    if (!Take(':')) return false;
                }
                if (!SkipValue(depth + 1)) return false;
                SkipSpace();
                if (Take(close)) return true;
                if (!Take(',')) return false;
            }
        }
        // A number, true, false or null.
        const size_t start = m_pos;
        while (m_pos < m_text.size() && (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) ||
                                         m_text[m_pos] == '-' || m_text[m_pos] == '+' || m_text[m_pos] == '.'))
            ++m_pos;
        return m_pos > start;
    }

    bool ReadString(std::string& out) {
        if (!Take('"')) return false;
        out.clear();
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '"') return true;
            if (c == '\\' && m_pos < m_text.size()) {
                out += m_text[m_pos++];
                continue;
            }
            out += c;
        }
        return false;
    }

    void SkipSpace() {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos]))) ++m_pos;
    }
    bool Take(char c) {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    const std::string& m_text;
    size_t m_pos = 0;
};

const char* const kReadErrors[] = {"no movie data", "the file is too short for a SWF header",
                                   "not a SWF movie (bad signature)", "bad movie length",
                                   "the compressed movie body cannot be inflated"};
}  // namespace

VQHeadlessPlayer::VQHeadlessPlayer()
    : m_player(std::make_unique<VQRenderer>(0)), m_tileSide(VQRasterizer::kMaxTargetSide) {
    // As a window's key state: a key is toggled after an odd number of presses (the mouse
    // buttons count as keys 1, 2 and 4).
    m_player->m_host.keyState = [this](uint16_t key, bool& down, bool& toggled) {
        down = std::find(m_keysDown.begin(), m_keysDown.end(), key) != m_keysDown.end();
        toggled = std::count(m_keysToggled.begin(), m_keysToggled.end(), key) != 0;
    };
}

VQHeadlessPlayer::~VQHeadlessPlayer() = default;

void VQHeadlessPlayer::SetTileSide(int32_t side) { m_tileSide = std::clamp(side, 16, VQRasterizer::kMaxTargetSide); }

void VQHeadlessPlayer::SetMaxPictureSide(int32_t side) { m_maxPictureSide = std::clamp(side, 1, kMaxPictureSide); }

bool VQHeadlessPlayer::Load(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!VQReadRegularFile(path, uint64_t(VQRenderer::kMaxMovieFileSize), bytes)) {
        error = path + ": cannot open the movie: " + std::strerror(errno);
        return false;
    }
    if (!m_player->LoadMovieFile(path, 0)) {
        // Only a failed read asks why.
        VQRenderDictionary* dictionary = VQNewMovieDictionary();
        VQRenderSWFFilter reader;
        reader.LoadMemory(bytes.data(), uint32_t(bytes.size()), -1, nullptr, dictionary, dictionary->GetRootSprite(),
                          false);
        dictionary->Release();
        const int reason = int(reader.GetReadError());
        error = path + ": cannot read the movie: " + kReadErrors[reason >= 0 && reason <= 4 ? reason : 0];
        return false;
    }
    m_frameRect = m_player->GetMovieFrameRect();
    // A view of the stage's own size takes the mouse until a picture is drawn.
    m_player->SetViewRect(VQRect(0, 0, std::max(1, (m_frameRect.right - m_frameRect.left) / 20),
                                 std::max(1, (m_frameRect.bottom - m_frameRect.top) / 20)),
                          false);
    if (VQPlayerDisplayObject* level = m_player->GetLevelInstance(0))
        if (auto* sprite = VQDynamicCast<VQRenderSpriteDef>(level->GetDefinition())) {
            m_framePeriod = VQPlayerFrameClock::PeriodOf(sprite->GetFrameRate());
            m_frameCount = sprite->GetFrameCount();
        }
    return true;
}

bool VQHeadlessPlayer::ParseInput(const std::string& text, std::vector<InputEvent>& events, std::string& error) {
    InputReader reader(text);
    if (!reader.ReadEvents(events)) {
        error = "not a list of input events";
        return false;
    }
    return true;
}

bool VQHeadlessPlayer::LoadInput(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!VQReadRegularFile(path, kMaxInputFileBytes, bytes)) {
        error = path + ": cannot open the input events: " + std::strerror(errno);
        return false;
    }
    const std::string text(bytes.begin(), bytes.end());
    std::vector<InputEvent> events;
    if (!ParseInput(text, events, error)) {
        error = path + ": " + error;
        return false;
    }
    m_input = std::move(events);
    m_nextInput = 0;
    return true;
}

namespace {
// The Windows virtual-key code of a key name or character, 0 for none.
uint16_t VirtualKeyOf(const std::string& name) {
    static const struct {
        const char* name;
        uint16_t code;
    } kNames[] = {
        {"Backspace", 8}, {"Tab", 9}, {"Enter", 13}, {"Shift", 16}, {"Control", 17}, {"Alt", 18},
        {"LeftShift", 16}, {"RightShift", 16}, {"LeftControl", 17}, {"RightControl", 17}, {"LeftAlt", 18},
        {"RightAlt", 18}, {"Pause", 19}, {"CapsLock", 20}, {"Escape", 27}, {"Space", 32}, {"PageUp", 0x21},
        {"PageDown", 0x22}, {"End", 0x23}, {"Home", 0x24}, {"Left", 0x25}, {"Up", 0x26}, {"Right", 0x27},
        {"Down", 0x28}, {"ArrowLeft", 0x25}, {"ArrowUp", 0x26}, {"ArrowRight", 0x27}, {"ArrowDown", 0x28},
        {"Insert", 45}, {"Delete", 0x2E}, {"NumLock", 0x90}, {"ScrollLock", 0x91},
    };
    for (const auto& entry : kNames)
        if (name == entry.name) return entry.code;
    if (name.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(name[0]);
        if (std::isalnum(c)) return uint16_t(std::toupper(c));
        if (c == ' ') return 32;
        // The punctuation keys of a US keyboard, with or without shift: the digit keys and
        // the OEM keys' virtual codes.
        static const char kShiftedDigits[] = ")!@#$%^&*(";
        if (const char* digit = std::strchr(kShiftedDigits, c)) return uint16_t('0' + (digit - kShiftedDigits));
        static const struct {
            char plain, shifted;
            uint16_t code;
        } kPunctuation[] = {{';', ':', 186}, {'=', '+', 187}, {',', '<', 188}, {'-', '_', 189}, {'.', '>', 190},
                            {'/', '?', 191}, {'`', '~', 192}, {'[', '{', 219}, {'\\', '|', 220}, {']', '}', 221},
                            {'\'', '"', 222}};
        for (const auto& key : kPunctuation)
            if (c == key.plain || c == key.shifted) return key.code;
    }
    return 0;
}

// The virtual-key code that goes with a typed character (letters and digits have one).
uint16_t KeyOfCharacter(char16_t character) {
    return character < 128 && std::isalnum(character) ? uint16_t(std::toupper(character)) : 0;
}
}  // namespace

bool VQHeadlessPlayer::DeliverKey(const InputEvent& event) {
    uint16_t key = 0, character = 0;
    int code = 6;
    if (event.type == "KeyDown" || event.type == "KeyUp") {
        key = VirtualKeyOf(event.key);
        if (!key) return false;
        code = event.type == "KeyDown" ? 6 : 7;
        if (code == 6) PressKey(key);
        else ReleaseKey(key);
        // A window hears a key's press and the character it types as one key event: the
        // text or control that follows the key down of a key that types goes with it (a
        // character key, Space, Tab, Enter or Backspace; Escape or an arrow types nothing).
        const bool types = VQString::FromUtf8(event.key).GetLength() == 1 || key == 8 || key == 9 || key == 13 ||
                           key == 32;
        if (code == 6 && types && m_nextInput < m_input.size()) {
            const InputEvent& typed = m_input[m_nextInput];
            if (typed.type == "TextInput") {
                const VQString wide = VQString::FromUtf8(typed.text);
                if (!wide.IsEmpty()) {
                    character = uint16_t(wide[0]);
                    m_typedUnitsTaken = 1;
                }
            } else if (typed.type == "TextControl" && ControlKeyOf(typed.text, character) == key) {
                ++m_nextInput;
            }
        }
    } else if (event.type == "TextInput") {
        // The text as UTF-16, a key event a unit (the units a key down took excepted): a
        // character beyond the first plane goes as its surrogate pair.
        const VQString wide = VQString::FromUtf8(event.text);
        const int taken = m_typedUnitsTaken;
        m_typedUnitsTaken = 0;
        if (wide.IsEmpty()) return false;
        for (int i = taken; i < wide.GetLength(); ++i)
            m_player->OnKey(KeyOfCharacter(wide[i]), uint16_t(wide[i]), 6, nullptr);
        return true;
    } else {
        key = ControlKeyOf(event.text, character);
        if (!key) return false;
    }
    m_player->OnKey(key, character, code, nullptr);
    return true;
}

uint16_t VQHeadlessPlayer::ControlKeyOf(const std::string& name, uint16_t& character) {
    // TextControl: the editing keys the field knows (no clipboard or select-all keys).
    static const struct {
        const char* name;
        uint16_t key, character;
    } kControls[] = {{"Enter", 13, 13}, {"Backspace", 8, 8}, {"Delete", 0x2E, 0}, {"MoveLeft", 0x25, 0},
                     {"MoveRight", 0x27, 0}, {"MoveUp", 0x26, 0}, {"MoveDown", 0x28, 0}, {"MoveHome", 0x24, 0},
                     {"MoveEnd", 0x23, 0}};
    for (const auto& control : kControls)
        if (name == control.name) {
            character = control.character;
            return control.key;
        }
    return 0;
}

void VQHeadlessPlayer::PressKey(uint16_t key) {
    if (std::find(m_keysDown.begin(), m_keysDown.end(), key) != m_keysDown.end()) return;
    m_keysDown.push_back(key);
    auto toggled = std::find(m_keysToggled.begin(), m_keysToggled.end(), key);
    if (toggled == m_keysToggled.end()) m_keysToggled.push_back(key);
    else m_keysToggled.erase(toggled);
}

void VQHeadlessPlayer::ReleaseKey(uint16_t key) {
    auto held = std::find(m_keysDown.begin(), m_keysDown.end(), key);
    if (held != m_keysDown.end()) m_keysDown.erase(held);
}

bool VQHeadlessPlayer::DeliverMouse(const InputEvent& event) {
    int code = 0;
    // The player hears the left button; another button's press and release move the
    // pointer only. Every button is a key of the key state (1 left, 2 right, 4 middle).
    const bool left = event.button.empty() || event.button == "Left";
    const uint16_t buttonKey = left ? 1 : event.button == "Right" ? 2 : 4;
    if (event.type == "MouseMove") code = 3;
    else if (event.type == "MouseDown") code = left ? 4 : 3, m_mouseDown = m_mouseDown || left, PressKey(buttonKey);
    else if (event.type == "MouseUp") code = left ? 5 : 3, m_mouseDown = m_mouseDown && !left, ReleaseKey(buttonKey);
    if (!code) return false;
    // The stage pixel's place in the view as it stands.
    const VQPoint twips(int32_t(std::clamp<int64_t>(int64_t(event.x) * 20 + m_frameRect.left, INT32_MIN, INT32_MAX)),
                        int32_t(std::clamp<int64_t>(int64_t(event.y) * 20 + m_frameRect.top, INT32_MIN, INT32_MAX)));
    const VQPoint view = m_player->StageToView(twips);
    // A pointer pressed or released where it is not moves there first, as in a window.
    if (code != 3 && (!m_pointerKnown || m_pointer.x != event.x || m_pointer.y != event.y))
        m_player->OnMouse(view, 3, code == 5, false, nullptr);
    m_pointerKnown = true;
    m_pointer = VQPoint(event.x, event.y);
    m_player->OnMouse(view, code, m_mouseDown, false, nullptr);
    return true;
}

void VQHeadlessPlayer::DeliverInputUntilWait() {
    while (m_nextInput < m_input.size()) {
        const InputEvent& event = m_input[m_nextInput++];
        if (event.type == "Wait") return;
        const bool isKey = event.type == "KeyDown" || event.type == "KeyUp" || event.type == "TextInput" ||
                           event.type == "TextControl";
        if (isKey ? DeliverKey(event) : DeliverMouse(event)) continue;
        if (m_report)
            m_report("input event " + event.type + " before frame " + std::to_string(m_framesPlayed + 1) +
                     " not known to the player: skipped");
    }
}

void VQHeadlessPlayer::PlayFrames(int frames) {
    // The events up to a Wait follow the frame before them: a movie's first frame sets up
    // the listeners and the focus that its input reaches.
    for (int i = 0; i < frames; ++i) {
        m_player->Tick(int64_t(m_framesPlayed) * m_framePeriod, false);
        ++m_framesPlayed;
        DeliverInputUntilWait();
    }
}

void VQHeadlessPlayer::Render(double scale, int factor) {
    const double width = (double(m_frameRect.right) - m_frameRect.left) / 20.0;
    const double height = (double(m_frameRect.bottom) - m_frameRect.top) / 20.0;
    // Whole pixels of the stage; a part pixel at the edge is left out. A picture larger
    // than the rasterizer's target is drawn in tiles; one past the largest picture is drawn
    // smaller (the stage fills the view it is given), and the note says so.
    const double wantedWidth = std::max(1.0, std::floor(width * scale + 1e-6));
    const double wantedHeight = std::max(1.0, std::floor(height * scale + 1e-6));
    const double fit = std::min({1.0, m_maxPictureSide / wantedWidth, m_maxPictureSide / wantedHeight,
                                 std::sqrt(double(kMaxPicturePixels) / (wantedWidth * wantedHeight))});
    m_width = int32_t(std::clamp(std::floor(wantedWidth * fit), 1.0, double(m_maxPictureSide)));
    m_height = int32_t(std::clamp(std::floor(wantedHeight * fit), 1.0, double(m_maxPictureSide)));
    m_notes.clear();
    if (m_width < wantedWidth || m_height < wantedHeight)
        m_notes.push_back("the picture of " + std::to_string(int64_t(wantedWidth)) + " x " +
                          std::to_string(int64_t(wantedHeight)) + " pixels is drawn smaller, at " +
                          std::to_string(m_width) + " x " + std::to_string(m_height) +
                          ", the largest the player draws (" + std::to_string(m_maxPictureSide) +
                          " pixels a side, " + std::to_string(kMaxPicturePixels) + " in all)");
    m_player->SetAntialiasFactor(factor);
    m_player->SetViewRect(VQRect(0, 0, m_width, m_height), false);
    m_rgba.assign(size_t(m_width) * size_t(m_height) * 4, 0);
    const int32_t side = m_tileSide;
    const bool tiled = m_width > side || m_height > side;
    for (int32_t top = 0; top < m_height; top += side) {
        for (int32_t left = 0; left < m_width; left += side) {
            const VQRect tile(left, top, std::min(m_width, left + side), std::min(m_height, top + side));
            if (tiled) m_player->SetRenderTile(tile);
            m_player->RenderAll();
            CopyTile(tile);
        }
    }
    if (tiled) m_player->SetRenderTile(VQRect());
}

void VQHeadlessPlayer::CopyTile(const VQRect& tile) {
    const VQRasterizer& rasterizer = m_player->GetMainRasterizer();
    const int32_t rows = std::min(tile.bottom - tile.top, rasterizer.GetHeight());
    const int32_t columns = std::min(tile.right - tile.left, rasterizer.GetWidth());
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* in = rasterizer.GetTargetRow(y);
        uint8_t* out = m_rgba.data() + (size_t(tile.top + y) * size_t(m_width) + size_t(tile.left)) * 4;
        for (int32_t x = 0; x < columns; ++x, in += 4, out += 4) {
            const uint32_t a = in[3];
            auto straight = [a](uint8_t c) {
                return a == 0 ? uint8_t(0) : a == 255 ? c : uint8_t(std::min<uint32_t>(255, c * 255 / a));
            };
            out[0] = straight(in[2]);
            out[1] = straight(in[1]);
            out[2] = straight(in[0]);
            out[3] = uint8_t(a);
        }
    }
}
