/*
 * Turns the text description of a movie into the bytes of a SWF file. Build first reads the
 * movie-wide settings, which create the writer and the compiler that the later steps share, then
 * runs the defining statements in order, fills the root timeline, and finally compiles the classes
 * and writes the movie. A definition is known by name in m_symbols and by id in the writer's
 * dictionary, so a statement can use just the symbols defined above it; root frames run last and
 * can use them all. Faults end the build as a VQMovieError carrying the line of the description,
 * or 0 when no single line is to blame.
 */
#include "VQMovieBuilder.h"

#include <algorithm>
#include <initializer_list>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <zlib.h>

#include "VQAs2Compiler.h"
#include "VQAs2MovieWriter.h"
#include "VQFontBuilder.h"
#include "VQPngFile.h"
#include "VQSvgPath.h"
#include "render/bitmap/VQBitmapCodec.h"
#include "render/bitmap/VQRenderBitmapDef.h"
#include "render/shape/VQRenderShapeDef.h"
#include "render/styles/VQFillStyle.h"
#include "swf/action/VQRenderDoAction.h"
#include "swf/button/VQRenderButtonDef.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/text/VQRenderFontDef.h"
#include "swf/text/VQRenderTextDef.h"
#include "swf/text/VQRenderTextFieldDef.h"
#include "swf/timeline/VQRenderPlaceObject.h"
#include "swf/timeline/VQRenderRemoveObject.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {
// SWF measures lengths in twips, twentieths of a pixel.
constexpr int32_t kTwips = 20;

// The clamp keeps the product within 32 bits: 1.0e8 pixels make 2.0e9 twips, just under the limit
// of about 2.147e9. Rounding is to the nearest twip, so 12.34 pixels give 247.
int32_t Twips(double pixels) { return int32_t(std::lround(std::clamp(pixels, -1.0e8, 1.0e8) * kTwips)); }
// 16.16 fixed point: 1.5 becomes 98304. The clamp keeps the result within a signed 32-bit number.
int32_t Fixed(double value) { return int32_t(std::lround(std::clamp(value, -32767.0, 32767.0) * 65536)); }

// Empty pieces are kept, so "up," gives "up" and "", and an empty text gives one empty piece.
// Callers can therefore read the first part without a test, and have to refuse empty ones
// themselves.
std::vector<std::string> SplitList(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// `ok` tells whether the file could be opened, not whether it held anything: an empty file gives
// true and no bytes.
std::vector<uint8_t> ReadFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = bool(in);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The placement matrix of x, y, scale and rotation settings.
VQRenderMatrix PlacementMatrix(const VQMovieLine& line) {
    // scalex and scaley each override the common scale for their own axis, so "scale=2 scaley=1"
    // stretches in width alone.
    double scale = line.Has("scale") ? VQMovieNumber(line, line.Get("scale"), "scale") : 1;
    double sx = line.Has("scalex") ? VQMovieNumber(line, line.Get("scalex"), "scalex") : scale;
    double sy = line.Has("scaley") ? VQMovieNumber(line, line.Get("scaley"), "scaley") : scale;
    double angle = line.Has("rotate") ? VQMovieNumber(line, line.Get("rotate"), "rotate") * M_PI / 180 : 0;
    VQRenderMatrix m;
    // Scaling comes first, then rotation. With scale=2 and rotate=90, a and d become 0, b becomes
    // 131072 and c becomes -131072, so the point (1, 0) lands on (0, 2): clockwise on screen, as y
    // points down.
    m.a = Fixed(sx * std::cos(angle));
    m.b = Fixed(sx * std::sin(angle));
    m.c = Fixed(-sy * std::sin(angle));
    m.d = Fixed(sy * std::cos(angle));
    m.tx = Twips(line.Has("x") ? VQMovieNumber(line, line.Get("x"), "x") : 0);
    m.ty = Twips(line.Has("y") ? VQMovieNumber(line, line.Get("y"), "y") : 0);
    return m;
}

// The settings and flags a line takes; any other is refused by name, so that a misspelt
// one cannot silently change the movie. The first `words` plain words are the line's own
// (names, quoted texts; SIZE_MAX for any number of them), the words after them must be
// flags; only statements that hold indented lines may have them.
void CheckMovieLine(const VQMovieLine& line, size_t words, std::initializer_list<const char*> settings,
                    std::initializer_list<const char*> flags = {}, bool holdsLines = false) {
    // Settings, surplus words and child lines are checked in turn. Too few words are not noticed
    // here, so a caller that needs them has to test for them itself.
    for (const auto& [name, value] : line.settings) {
        bool known = false;
        for (const char* s : settings) known = known || name == s;
        if (!known) throw VQMovieError(line.line, "Unknown setting " + name + "= for " + line.keyword + ".");
    }
    // With SIZE_MAX this loop never runs, and the caller has to judge the words itself, as the
    // gradient fills do.
    for (size_t i = words; i < line.words.size(); ++i) {
        bool known = false;
        for (const char* f : flags) known = known || line.words[i] == f;
        if (!known) throw VQMovieError(line.line, "Unknown flag " + line.words[i] + " for " + line.keyword + ".");
    }
    // The error names the first indented line, since that is the one to move or delete.
    if (!holdsLines && !line.children.empty())
        throw VQMovieError(line.children[0]->line, line.keyword + " holds no indented lines.");
}

// A setting with a few named values (align=center ...): one of them or the fallback.
std::string ChoiceSetting(const VQMovieLine& line, const std::string& name, std::initializer_list<const char*> values) {
    // The first listed value is the fallback, so the order of the list matters: {"yes", "no"}
    // makes "yes" the default. The list must not be empty.
    if (!line.Has(name)) return *values.begin();
    std::string value = line.Get(name);
    std::string listed;
    for (const char* v : values) {
        if (value == v) return value;
        listed += listed.empty() ? v : std::string(", ") + v;
    }
    throw VQMovieError(line.line, "The " + name + " is one of " + listed + ", not " + value + ".");
}

// Shared by place and move. As a namespace-scope list, its backing array lives as long as the
// program, so it can be passed on by value.
const std::initializer_list<const char*> kPlacementSettings = {"depth", "name",  "x",     "y",    "scale",
                                                               "scalex", "scaley", "rotate", "alpha", "blend"};

// Tells whether a line says anything about the matrix. depth, name, alpha and blend are left out
// because they travel in other fields of the placement; Frames uses the answer to decide whether a
// move carries a matrix.
bool HasPlacementSettings(const VQMovieLine& line) {
    for (const char* name : {"x", "y", "scale", "scalex", "scaley", "rotate"})
        if (line.Has(name)) return true;
    return false;
}

// The SWF blend byte of a blend mode name.
int BlendMode(const VQMovieLine& line, const std::string& name) {
    // The position in the table is the byte written, so the order is fixed by the SWF format. Both
    // 0 and 1 mean normal there; the search starts at 1, so "normal" gives 1, "multiply" 3 and
    // "hardlight" 14.
    static const char* const names[] = {"normal", "normal", "layer", "multiply", "screen", "lighten", "darken",
                                        "difference", "add", "subtract", "invert", "alpha", "erase", "overlay",
                                        "hardlight"};
    for (int i = 1; i < 15; ++i)
        if (name == names[i]) return i;
    throw VQMovieError(line.line, "Unknown blend mode " + name + ".");
}

// A DefineBitsLossless2 body (format 5: premultiplied ARGB, compressed).
std::vector<uint8_t> LosslessBody(const VQPngImage& image) {
    // Both sides are widened before they are multiplied, so that a large image does not overflow
    // an int.
    std::vector<uint8_t> argb(size_t(image.width) * size_t(image.height) * 4);
    for (size_t i = 0; i < argb.size() / 4; ++i) {
        const uint8_t* p = &image.rgba[i * 4];
        uint32_t a = p[3];
        argb[i * 4] = uint8_t(a);
        // Adding 127 rounds the division to the nearest value: a channel of 200 at alpha 128 gives
        // 25727 / 255 = 100. Alpha 255 leaves a channel unchanged and alpha 0 makes it 0.
        for (int c = 0; c < 3; ++c) argb[i * 4 + 1 + size_t(c)] = uint8_t((p[c] * a + 127) / 255);
    }
    // compressBound gives the worst case, so the buffer is large enough before the real size is
    // known. compress then puts the real length in `size`, and the body is cut to it.
    uLongf size = compressBound(uLong(argb.size()));
    std::vector<uint8_t> body(5 + size);
    // Five header bytes come before the compressed pixels: the format, then width and height with
    // the low byte first. A width of 640 is written as 0x80, 0x02. Because of this header a
    // successful body is never empty, which lets an empty result stand for failure.
    body[0] = 5;
    body[1] = uint8_t(image.width);
    body[2] = uint8_t(image.width >> 8);
    body[3] = uint8_t(image.height);
    body[4] = uint8_t(image.height >> 8);
    if (compress(body.data() + 5, &size, argb.data(), uLong(argb.size())) != Z_OK) return {};
    body.resize(5 + size);
    return body;
}
}  // namespace

// The whole text has to be a finite number: "12px", "", "inf" and "nan" are refused, while "1e3"
// is accepted. Callers that need an integer cast the result, which drops the fraction, and check
// the range themselves.
double VQMovieNumber(const VQMovieLine& line, const std::string& text, const char* what) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || !end || *end || !std::isfinite(value))
        throw VQMovieError(line.line, std::string("The ") + what + " must be a number, not \"" + text + "\".");
    return value;
}

// Returns the colour as 0xRRGGBBAA. Six digits get an opaque alpha, so "#FF8000" becomes
// 0xFF8000FF; eight digits are taken as they stand. The digits are checked beforehand because
// strtoul would accept signs and stop silently at a bad character.
uint32_t VQMovieColor(const VQMovieLine& line, const std::string& text) {
    std::string hex = text.size() > 1 && text[0] == '#' ? text.substr(1) : std::string();
    bool ok = (hex.size() == 6 || hex.size() == 8) &&
              std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (!ok) throw VQMovieError(line.line, "A colour is #RRGGBB or #RRGGBBAA, not \"" + text + "\".");
    uint32_t value = uint32_t(std::strtoul(hex.c_str(), nullptr, 16));
    return hex.size() == 6 ? value << 8 | 0xFF : value;
}

VQMovieBuilder::VQMovieBuilder(std::string folder) : m_folder(std::move(folder)) {}
VQMovieBuilder::~VQMovieBuilder() = default;

// Relative paths start from the builder's folder, not from the current directory of the process;
// absolute ones are returned as they are.
std::string VQMovieBuilder::Path(const std::string& relative) const {
    std::filesystem::path path(relative);
    return path.is_absolute() ? relative : (std::filesystem::path(m_folder) / path).string();
}

// A null `kind` accepts a symbol of any kind, as placing and exporting do. Code that casts the
// definition to a concrete class has to pass the kind, because this test is what makes the
// static_cast valid.
const VQMovieBuilder::Symbol& VQMovieBuilder::Find(const VQMovieLine& line, const std::string& name,
                                                   const char* kind) const {
    auto it = m_symbols.find(name);
    if (it == m_symbols.end()) throw VQMovieError(line.line, "No symbol is named " + name + ".");
    if (kind && it->second.kind != kind)
        throw VQMovieError(line.line, name + " is a " + it->second.kind + ", not a " + kind + ".");
    return it->second;
}

// First half of adding a symbol: it claims the name and an id, but the definition stays null until
// Store, or Font itself, fills it in. An empty name is refused here, so statements can pass on a
// missing first word as an empty string.
int32_t VQMovieBuilder::Define(const VQMovieLine& line, const std::string& name, const std::string& kind) {
    if (name.empty()) throw VQMovieError(line.line, "A " + kind + " needs a name.");
    if (m_symbols.count(name)) throw VQMovieError(line.line, "The name " + name + " is defined twice.");
    int32_t id = m_writer->NewId();
    if (id < 0) throw VQMovieError(line.line, "The movie has no character ids left.");
    m_symbols[name] = {id, kind, nullptr};
    return id;
}

// Second half of adding a symbol. Define must have run for the name, since the lookup would
// otherwise create a blank entry with no valid id. The dictionary takes the definition over, and
// the symbol keeps a plain pointer for later statements.
void VQMovieBuilder::Store(const std::string& name, VQRenderDefinition* definition) {
    Symbol& symbol = m_symbols[name];
    definition->SetId(symbol.id);
    definition->SetDictionary(m_writer->GetDictionary());
    definition->SetRefCounted();
    m_writer->GetDictionary()->SetDefinition(symbol.id, definition);
    symbol.definition = definition;
}

// Looks through all the top-level lines before any of them is executed, because the writer needs
// the final frame count and the compiler the full class path when they are set up. Statement later
// passes over movie and classpath.
void VQMovieBuilder::ReadSettings(const std::vector<std::unique_ptr<VQMovieLine>>& lines) {
    VQAs2MovieSettings settings;
    int frames = 1;
    // The builder's own folder is first in the list, followed by the classpath folders in the
    // order of their lines.
    m_classPath = {m_folder.empty() ? "." : m_folder};
    for (const auto& line : lines) {
        if (line->keyword == "classpath") {
            if (line->words.size() != 1) throw VQMovieError(line->line, "classpath takes one folder.");
            CheckMovieLine(*line, 1, {});
            m_classPath.push_back(Path(line->words[0]));
        }
        if (line->keyword == "frame") {
            if (line->words.empty()) throw VQMovieError(line->line, "frame needs its number.");
            CheckMovieLine(*line, 1, {"label"}, {}, true);
            // The highest frame block extends the movie: with frames=10 and a block for frame 12
            // it has 12 frames.
            frames = std::max(frames, int(VQMovieNumber(*line, line->words[0], "frame number")));
        }
        if (line->keyword != "movie") continue;
        // This also refuses a second movie statement, which can never be the first line.
        if (line != lines.front()) throw VQMovieError(line->line, "The movie statement comes first.");
        CheckMovieLine(*line, 0, {"size", "rate", "background", "version", "frames"}, {"compress"});
        if (line->Has("size")) {
            // "550x400" splits into "550" and "400"; a missing or additional x gives a different
            // number of parts and is refused.
            std::vector<std::string> size = SplitList(line->Get("size"), 'x');
            if (size.size() != 2) throw VQMovieError(line->line, "The size is WIDTHxHEIGHT.");
            settings.width = int(VQMovieNumber(*line, size[0], "width"));
            settings.height = int(VQMovieNumber(*line, size[1], "height"));
            if (settings.width < 1 || settings.height < 1 || settings.width > 8191 || settings.height > 8191)
                throw VQMovieError(line->line, "The size is 1 to 8191 pixels each way.");
        }
        if (line->Has("rate")) settings.frameRate = VQMovieNumber(*line, line->Get("rate"), "rate");
        if (line->Has("background")) settings.background = VQMovieColor(*line, line->Get("background"));
        if (line->Has("version")) {
            settings.version = int(VQMovieNumber(*line, line->Get("version"), "version"));
            // The limits come from the compiler, but the message spells them out as text, so a
            // change of the constants has to be repeated there.
            if (settings.version < VQAs2Compiler::kMinVersion || settings.version > VQAs2Compiler::kMaxVersion)
                throw VQMovieError(line->line, "The version must be 5 to 43.");
        }
        if (line->Has("frames")) frames = std::max(frames, int(VQMovieNumber(*line, line->Get("frames"), "frames")));
        settings.compress = line->Flag("compress");
    }
    // The count may come from the movie line or from any frame block, so no single line is named.
    if (frames < 1 || frames > 16000) throw VQMovieError(0, "A movie has 1 to 16000 frames.");
    m_version = settings.version;
    // The writer and the compiler have to agree on the version, so both take it from the same
    // settings.
    m_writer = std::make_unique<VQAs2MovieWriter>(settings);
    m_writer->SetFrameCount(frames);
    m_compiler = std::make_unique<VQAs2Compiler>(m_version, m_classPath);
}

// The order of the steps matters. Settings create the writer and compiler, statements and frames
// compile their scripts, and only then is it known which classes the movie needs.
std::vector<uint8_t> VQMovieBuilder::Build(const std::string& description) {
    std::vector<std::unique_ptr<VQMovieLine>> lines = VQParseMovieDescription(description);
    ReadSettings(lines);
    // Root frames are held back until the other statements have run, so a frame may place a symbol
    // that is defined further down.
    std::vector<const VQMovieLine*> frames;
    for (const auto& line : lines) {
        if (line->keyword == "frame") frames.push_back(line.get());
        else Statement(*line);
    }
    Frames(m_writer->GetRoot(), frames, m_writer->GetRoot()->GetFrameCount());
    try {
        // The classes the scripts and the linked symbols use, then the links.
        std::vector<VQAs2ClassBlock> classes;
        // UseClass is called for all the links before CompileClasses, so that a class used by a
        // link alone is compiled as well. The class pointers are kept across that call for the
        // registration below.
        std::vector<std::pair<int32_t, const VQAs2Class*>> links;
        for (const ClassLink& link : m_classLinks) {
            try {
                links.push_back({link.id, &m_compiler->UseClass(link.cls)});
            } catch (const VQAs2Error& error) {
                // A class that cannot be found or read at all is the fault of the link's line.
                if (error.Where().file >= 0) throw;
                throw VQMovieError(link.line, error.what());
            }
        }
        m_writer->AddClasses(m_compiler->CompileClasses());
        // Registration code is added after the classes it refers to. The linkage name is read only
        // now, when all export and class statements have been handled.
        for (const auto& [id, cls] : links) {
            const VQString& linkage = m_writer->GetDictionary()->GetDefinition(id)->GetLinkageName();
            m_writer->AddInitActions(id, m_compiler->CompileRegisterClass(linkage.ToUtf8(), *cls));
        }
    } catch (const VQAs2Error& error) {
        // A fault with a position in a source file of its own ends up here. The compiler's
        // description tells where it is, so the description's line is given as 0.
        throw VQMovieError(0, m_compiler->Describe(error));
    }
    return m_writer->Write();
}

// Runs one top-level statement. Frame blocks do not arrive here, because Build sorts them out
// first.
void VQMovieBuilder::Statement(const VQMovieLine& line) {
    const std::string& k = line.keyword;
    if (k == "movie" || k == "classpath") return;
    if (k == "shape") return Shape(line);
    if (k == "image") return Image(line);
    if (k == "font") return Font(line);
    if (k == "text") return Text(line);
    if (k == "textfield") return TextField(line);
    if (k == "sprite") return Sprite(line);
    if (k == "button") return Button(line);
    if (k == "export") {
        if (line.words.size() != 1) throw VQMovieError(line.line, "export names one symbol.");
        CheckMovieLine(line, 1, {"as"});
        // Without as= the symbol is exported under its own name.
        return Export(line, line.words[0], line.Get("as", line.words[0]));
    }
    if (k == "class") {
        if (line.words.size() != 2) throw VQMovieError(line.line, "class takes a symbol and a class name.");
        CheckMovieLine(line, 2, {});
        // Only a sprite can be linked to a class.
        const Symbol& symbol = Find(line, line.words[0], "sprite");
        // Registration works by linkage name, so a sprite that has none yet is exported under its
        // symbol name. An export above this line keeps the name it gave.
        if (symbol.definition->GetLinkageName().IsEmpty()) Export(line, line.words[0], line.words[0]);
        // The class itself is looked up much later, in Build; the line number is kept so that a
        // missing class can still be reported here.
        m_classLinks.push_back({symbol.id, line.words[1], line.line});
        return;
    }
    throw VQMovieError(line.line, "Unknown statement " + k + ".");
}

// Linkage names are unique in the movie: LookupName gives an id of 0 or more when the name is
// already taken.
void VQMovieBuilder::Export(const VQMovieLine& line, const std::string& symbol, const std::string& linkage) {
    const Symbol& s = Find(line, symbol);
    VQRenderDictionary* dictionary = m_writer->GetDictionary();
    if (dictionary->LookupName(VQString::FromUtf8(linkage)) >= 0)
        throw VQMovieError(line.line, "The linkage name " + linkage + " is used twice.");
    dictionary->SetExportName(VQString::FromUtf8(linkage), s.id);
    // Exported symbols are written in the first frame, whether or not a frame uses them.
    s.definition->AddFlags(VQRenderDefinition::flagExportedEarly);
}

// Works in three passes, so fill, line and path lines may be mixed in any order: the paths are
// parsed and measured, then the styles are made and numbered, then the paths are drawn with those
// numbers.
void VQMovieBuilder::Shape(const VQMovieLine& line) {
    CheckMovieLine(line, 1, {}, {}, true);
    std::string name = line.words.empty() ? std::string() : line.words[0];
    int32_t id = Define(line, name, "shape");
    auto* shape = new VQRenderShapeDef(id, VQRect(0, 0, 0, 0), m_writer->GetDictionary());
    // Tag 32 is DefineShape3, the shape whose colours carry alpha, which the #RRGGBBAA colours
    // need.
    shape->SetTagCode(32);
    shape->SetColorsHaveAlpha(true);
    // Stored before its content is read, so the dictionary already holds the shape if a line below
    // is refused.
    Store(name, shape);

    // First the geometry, to fit gradients and bitmaps to the shape's box.
    struct PathRequest {
        const VQMovieLine* line;
        std::vector<VQPathCommand> commands;
    };
    std::vector<PathRequest> paths;
    // Start values beyond any real coordinate, so the first point replaces them all.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const auto& child : line.children) {
        if (child->keyword != "path") continue;
        if (child->words.size() != 1) throw VQMovieError(child->line, "path takes one quoted path data.");
        CheckMovieLine(*child, 1, {"fill", "line"});
        try {
            paths.push_back({child.get(), VQParseSvgPath(child->words[0])});
        } catch (const VQSvgPathError& e) {
            throw VQMovieError(child->line, e.what());
        }
        for (const VQPathCommand& c : paths.back().commands) {
            // Control points are counted as if they were on the curve. The box can be larger than
            // needed but never too small: a curve from (0,0) over (50,100) to (100,0) peaks at
            // y=50, while the box reaches 100.
            minX = std::min({minX, c.x, c.kind == VQPathCommand::kQuad ? c.cx : c.x});
            maxX = std::max({maxX, c.x, c.kind == VQPathCommand::kQuad ? c.cx : c.x});
            minY = std::min({minY, c.y, c.kind == VQPathCommand::kQuad ? c.cy : c.y});
            maxY = std::max({maxY, c.y, c.kind == VQPathCommand::kQuad ? c.cy : c.y});
        }
    }
    // Without paths the start values would remain and give a huge inverted box.
    if (paths.empty()) minX = minY = maxX = maxY = 0;

    // Fills and lines are counted separately, each from 1 in the order of their lines; 0 stands
    // for none. These are the numbers that fill= and line= on a path refer to.
    int fills = 0, lines = 0;
    int32_t maxLine = 0;
    for (const auto& child : line.children) {
        const VQMovieLine& c = *child;
        if (c.keyword == "fill") {
            if (c.words.empty()) throw VQMovieError(c.line, "fill needs a kind: solid, linear, radial or bitmap.");
            const std::string& kind = c.words[0];
            // The style is the shape's once added; until then a fault frees it.
            std::unique_ptr<VQFillStyle> style;
            if (kind == "solid") {
                if (c.words.size() != 2) throw VQMovieError(c.line, "fill solid takes one colour.");
                CheckMovieLine(c, 2, {});
                style = std::make_unique<VQFillStyleColor>(VQMovieColor(c, c.words[1]));
            } else if (kind == "linear" || kind == "radial") {
                // All the words after the kind are colours, so none is checked as a flag here; the
                // count and VQMovieColor refuse what does not fit.
                CheckMovieLine(c, SIZE_MAX, {"angle"});
                auto* gradient = new VQFillStyleGradient;
                style.reset(gradient);
                gradient->SetFillType(kind == "linear" ? 0x10 : 0x12);
                size_t count = c.words.size() - 1;
                if (count < 1 || count > size_t(VQFillStyleGradient::kMaxRecords))
                    throw VQMovieError(c.line, "A gradient has 1 to 15 colours.");
                gradient->SetCount(int(count));
                for (size_t i = 0; i < count; ++i) {
                    // A colour may carry its position from 0 to 255, as in "#FF0000@64". Without
                    // one the colours are spread evenly: three get 0, 127 and 255. A single colour
                    // takes 0, which also avoids a division by zero.
                    std::vector<std::string> part = SplitList(c.words[i + 1], '@');
                    gradient->SetRecordColor(int(i), VQMovieColor(c, part[0]));
                    double ratio = part.size() > 1 ? VQMovieNumber(c, part[1], "ratio")
                                                   : count == 1 ? 0 : 255.0 * double(i) / double(count - 1);
                    gradient->SetRatio(int(i), uint8_t(std::clamp(ratio, 0.0, 255.0)));
                }
                // The gradient square (32768 twips wide, centred) fitted to the box.
                double angle = c.Has("angle") ? VQMovieNumber(c, c.Get("angle"), "angle") * M_PI / 180 : 0;
                // A box 100 pixels wide is 2000 twips, so sx is 2000 / 32768 and the unrotated
                // matrix entry is 4000 in 16.16. Twips already limits the range of the sizes.
                double sx = Twips(maxX - minX) / 32768.0, sy = Twips(maxY - minY) / 32768.0;
                VQRenderMatrix m;
                m.a = Fixed(sx * std::cos(angle));
                m.b = Fixed(sx * std::sin(angle));
                m.c = Fixed(-sy * std::sin(angle));
                m.d = Fixed(sy * std::cos(angle));
                // The gradient square is centred on its own origin, so it is moved to the middle
                // of the box and not to its corner.
                m.tx = Twips((minX + maxX) / 2);
                m.ty = Twips((minY + maxY) / 2);
                gradient->SetMatrix(m);
                // The ramp is built from the records, so it has to wait until all colours and
                // ratios are set.
                gradient->BuildOwnRamp();
            } else if (kind == "bitmap") {
                if (c.words.size() < 2) throw VQMovieError(c.line, "fill bitmap names an image.");
                CheckMovieLine(c, 2, {"smooth", "scale"}, {"clip"});
                // Requiring an image here makes the cast of its definition below valid.
                const Symbol& image = Find(c, c.words[1], "image");
                auto* bitmap = new VQFillStyleBitmap;
                style.reset(bitmap);
                bool smooth = ChoiceSetting(c, "smooth", {"yes", "no"}) == "yes";
                // Type 0x40 repeats the bitmap and 0x41 clips it at its edges; adding 0x02 turns
                // smoothing off. "clip" with smooth=no therefore gives 0x43.
                bitmap->SetFillType(uint8_t((c.Flag("clip") ? 0x41 : 0x40) | (smooth ? 0 : 0x02)));
                bitmap->SetBitmapId(uint32_t(image.id));
                bitmap->SetBitmapDef(static_cast<VQRenderBitmapDef*>(image.definition));
                double scale = c.Has("scale") ? VQMovieNumber(c, c.Get("scale"), "scale") : 1;
                // Bitmap fills map image pixels to twips, so a factor of 20 shows the image at its
                // natural size and scale=2 gives 40. The image starts at the top left corner of
                // the paths' box.
                bitmap->SetMatrix(VQRenderMatrix(Fixed(20 * scale), 0, 0, Fixed(20 * scale), Twips(minX), Twips(minY)));
            } else {
                throw VQMovieError(c.line, "Unknown fill " + kind + ".");
            }
            style->UpdateTransparency();
            // The counter goes up before the call, so the first fill gets index 1. From here the
            // shape owns the style.
            shape->AddFillStyle(++fills, style.release());
        } else if (c.keyword == "line") {
            if (c.words.size() != 2) throw VQMovieError(c.line, "line takes a width and a colour.");
            CheckMovieLine(c, 2, {});
            int32_t width = Twips(VQMovieNumber(c, c.words[0], "line width"));
            // The limit is tested in twips, at most 5100, after rounding.
            if (width < 0 || width > 255 * kTwips) throw VQMovieError(c.line, "A line is 0 to 255 pixels wide.");
            auto* style = new VQLineStyle(VQMovieColor(c, c.words[1]), uint32_t(width));
            style->UpdateTransparency();
            shape->AddLineStyle(++lines, style);
            // The widest line is kept for the margin of the bounds at the end.
            maxLine = std::max(maxLine, width);
        } else if (c.keyword != "path") {
            throw VQMovieError(c.line, "A shape holds fill, line and path lines, not " + c.keyword + ".");
        }
    }
    for (const PathRequest& path : paths) {
        const VQMovieLine& c = *path.line;
        // A path without fill= takes the first fill if the shape has any, and fill=0 asks for
        // none. Lines work the other way: without line= the path has no outline.
        int fill = c.Has("fill") ? int(VQMovieNumber(c, c.Get("fill"), "fill")) : (fills > 0 ? 1 : 0);
        int lineStyle = c.Has("line") ? int(VQMovieNumber(c, c.Get("line"), "line")) : 0;
        if (fill < 0 || fill > fills) throw VQMovieError(c.line, "The shape has no fill " + std::to_string(fill) + ".");
        if (lineStyle < 0 || lineStyle > lines)
            throw VQMovieError(c.line, "The shape has no line " + std::to_string(lineStyle) + ".");
        // The styles are set anew for each path, because the shape would otherwise go on with
        // those of the path before. One fill side is cleared and the path's fill goes to the
        // other.
        shape->SetFillStyleIndex(false, 0, false);
        shape->SetFillStyleIndex(true, fill, false);
        shape->SetLineStyleIndex(lineStyle, false);
        for (const VQPathCommand& command : path.commands) {
            VQPoint end(Twips(command.x), Twips(command.y));
            switch (command.kind) {
                case VQPathCommand::kMove: shape->MoveTo(end); break;
                case VQPathCommand::kLine: shape->LineTo(end); break;
                case VQPathCommand::kQuad: shape->CurveTo(VQPoint(Twips(command.cx), Twips(command.cy)), end); break;
                case VQPathCommand::kClose: shape->CloseShapePath(); break;
            }
        }
    }
    // The outline has to be ended before its records are encoded.
    shape->EndShape();
    shape->EncodeTagBody();
    // Half of a line's width lies outside its path, so the box grows by half the widest line on
    // all sides: 3 pixels are 60 twips and add 30. The widest style counts even if no path uses
    // it.
    int32_t pad = maxLine / 2;
    shape->SetBounds(VQRect(Twips(minX) - pad, Twips(minY) - pad, Twips(maxX) + pad, Twips(maxY) + pad));
}

// Takes a JPEG as it is and repacks other images as lossless pixels. The file type is judged by
// the extension alone, in upper or lower case; whatever is not .jpg or .jpeg is read as PNG.
void VQMovieBuilder::Image(const VQMovieLine& line) {
    CheckMovieLine(line, 1, {"file"});
    std::string name = line.words.empty() ? std::string() : line.words[0];
    std::string file = line.Get("file");
    if (file.empty()) throw VQMovieError(line.line, "image needs file=PATH.");
    int32_t id = Define(line, name, "image");
    std::string path = Path(file);
    std::string lower = file;
    for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    VQRenderBitmapDef* bitmap = nullptr;
    int32_t width = 0, height = 0;
    // The length test comes first so that size() - 5 cannot wrap around for short names.
    if (lower.size() > 4 && (lower.compare(lower.size() - 4, 4, ".jpg") == 0 || lower.compare(lower.size() - 5, 5, ".jpeg") == 0)) {
        bool ok = false;
        std::vector<uint8_t> bytes = ReadFile(path, ok);
        VQRenderBitmap decoded;
        // Decoding serves to check the data and to learn its size. The decoded pixels are dropped,
        // and the file's own bytes become the tag body without any loss of quality.
        if (!ok || !VQDecodeJPEG(bytes.data(), bytes.size(), nullptr, 0, decoded))
            throw VQMovieError(line.line, "Cannot read the JPEG image " + file + ".");
        width = decoded.GetWidth();
        height = decoded.GetHeight();
        bitmap = new VQRenderBitmapDef(id, m_writer->GetDictionary(), VQRenderBitmapDef::kTagJPEG2, 0);
        bitmap->SetTagBody(bytes.data(), uint32_t(bytes.size()));
    } else {
        VQPngImage image;
        std::string error;
        if (!VQReadPng(path, image, error)) throw VQMovieError(line.line, "Cannot read the image " + file + ": " + error);
        // The lossless body has 16 bits for each side, so a larger value would be cut off.
        if (image.width > 65535 || image.height > 65535) throw VQMovieError(line.line, "The image is too large.");
        std::vector<uint8_t> body = LosslessBody(image);
        if (body.empty()) throw VQMovieError(line.line, "Cannot compress the image " + file + ".");
        width = image.width;
        height = image.height;
        bitmap = new VQRenderBitmapDef(id, m_writer->GetDictionary(), VQRenderBitmapDef::kTagLossless2, 0);
        bitmap->SetTagBody(body.data(), uint32_t(body.size()));
    }
    // Bounds are in twips: an image of 64 by 32 pixels gets 1280 by 640.
    bitmap->SetBounds(VQRect(0, 0, width * kTwips, height * kTwips));
    Store(name, bitmap);
}

void VQMovieBuilder::Font(const VQMovieLine& line) {
    CheckMovieLine(line, 1, {"family", "file", "index", "glyphs", "name"}, {"bold", "italic"});
    std::string name = line.words.empty() ? std::string() : line.words[0];
    VQFontRequest request;
    request.family = line.Get("family");
    request.file = line.Has("file") ? Path(line.Get("file")) : std::string();
    // The two sides are equal when both settings are missing or both are given, so exactly one of
    // them has to be there.
    if (request.family.empty() == request.file.empty())
        throw VQMovieError(line.line, "A font takes family=\"Family\" or file=PATH.");
    request.faceIndex = line.Has("index") ? int(VQMovieNumber(line, line.Get("index"), "index")) : 0;
    request.bold = line.Flag("bold");
    request.italic = line.Flag("italic");
    // The name in the movie falls back to the family, or to the symbol's name when the font comes
    // from a file.
    request.name = line.Get("name", request.family.empty() ? name : request.family);
    // Without glyphs= the font gets the printable ASCII characters.
    if (!VQParseGlyphRanges(line.Get("glyphs", "32-126"), request.ranges))
        throw VQMovieError(line.line, "glyphs are ranges such as 32-126,0x2022,A-Z.");
    // The id is needed before the font is built, because VQBuildFont puts the font into the
    // dictionary under it.
    int32_t id = Define(line, name, "font");
    std::string error;
    VQRenderFontDef* font = VQBuildFont(request, id, m_writer->GetDictionary(), error);
    if (!font) throw VQMovieError(line.line, "Cannot build the font: " + error + ".");
    // Store is not called, since the font is already in the dictionary; only the name still lacks
    // its definition.
    m_symbols[name].definition = font;
}

void VQMovieBuilder::Text(const VQMovieLine& line) {
    if (line.words.size() != 2) throw VQMovieError(line.line, "text takes a name and one quoted text.");
    CheckMovieLine(line, 2, {"font", "size", "color", "align"});
    const std::string& name = line.words[0];
    // font= is required in effect: without it the name is empty, and no symbol can have an empty
    // name.
    const Symbol& font = Find(line, line.Get("font"), "font");
    // Checked before the symbol is defined, and with the font known to be a font, which the cast
    // relies on.
    CheckGlyphs(line, line.Get("font"), static_cast<VQRenderFontDef*>(font.definition), line.words[1]);
    int32_t id = Define(line, name, "text");
    auto* text = new VQRenderTextDef(id, VQRect(0, 0, 0, 0), m_writer->GetDictionary());
    // Tag 33 is DefineText2, the static text whose colours carry alpha.
    text->SetTagCode(33);
    text->SetHasAlpha(true);
    Store(name, text);
    text->SetFont(static_cast<VQRenderFontDef*>(font.definition));
    // 12 pixels by default, stored as 240 twips.
    text->m_height = Twips(line.Has("size") ? VQMovieNumber(line, line.Get("size"), "size") : 12);
    // Colours are 0xRRGGBBAA, so the default is opaque black.
    text->m_color = line.Has("color") ? VQMovieColor(line, line.Get("color")) : 0x000000FF;
    std::string align = ChoiceSetting(line, "align", {"left", "center", "right"});
    text->m_alignment = align == "center"  ? VQRenderTextDef::kAlignCenter
                        : align == "right" ? VQRenderTextDef::kAlignRight
                                           : VQRenderTextDef::kAlignLeft;
    // Font, height, colour and alignment are set before the line is added, the bounds are computed
    // from the finished line, and the encoding comes last so that it contains them.
    text->AddTextLine(0, 0, VQString::FromUtf8(line.words[1]));
    text->RecomputeBounds();
    text->EncodeTagBody();
}

void VQMovieBuilder::CheckGlyphs(const VQMovieLine& line, const std::string& fontName, const VQRenderFontDef* font,
                                 const std::string& text) {
    // A character the font does not hold would be drawn as its first glyph.
    VQString characters = VQString::FromUtf8(text);
    std::u16string_view units = characters.View();
    for (size_t i = 0; i < units.size(); ++i) {
        char16_t c = units[i];
        // Line breaks and tabs are let through without a glyph.
        if (c == u'\n' || c == u'\r' || c == u'\t') continue;
        uint32_t code = c;
        size_t length = 1;
        // Two surrogates form one character above 0xFFFF. For D83D DE00 this gives 0x10000 +
        // 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(units[i + 1]) - 0xDC00);
            length = 2;
        }
        // Glyph ranges end at 0xFFFF, so a surrogate pair can never be in the font and is refused
        // at once. Its full code is worked out for the message alone, and since the loop ends with
        // the throw, the second unit needs no skipping.
        if (length == 1 && font->HasCode(c)) continue;
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", unsigned(code));
        std::string shown = VQString(units.substr(i, length)).ToUtf8();
        throw VQMovieError(line.line, "The font " + fontName + " has no glyph for \"" + shown + "\" (" + hex +
                                          "); add it to the font's glyphs=.");
    }
}

void VQMovieBuilder::TextField(const VQMovieLine& line) {
    CheckMovieLine(line, 1, {"width", "height", "font", "size", "color", "text", "var", "align", "maxchars"},
                   {"border", "multiline", "wordwrap", "html", "password", "readonly", "noselect", "autosize",
                    "outlines"});
    std::string name = line.words.empty() ? std::string() : line.words[0];
    // The id is not needed here, because Store puts it on the field later.
    Define(line, name, "textfield");
    // The field is the dictionary's once stored; until then a fault frees it.
    auto owned = std::make_unique<VQRenderTextFieldDef>();
    VQRenderTextFieldDef* field = owned.get();
    double width = VQMovieNumber(line, line.Get("width", "100"), "width");
    double height = VQMovieNumber(line, line.Get("height", "20"), "height");
    field->SetBounds(VQRect(0, 0, Twips(width), Twips(height)));
    // The flags are collected while the settings are read and set once at the end. An optional
    // value and its "has" flag go together: whoever adds a setting has to do both.
    uint32_t flags = VQRenderTextFieldDef::flagHasLayout;
    static const std::pair<const char*, uint32_t> kFlags[] = {
        {"border", VQRenderTextFieldDef::flagBorder},       {"multiline", VQRenderTextFieldDef::flagMultiline},
        {"wordwrap", VQRenderTextFieldDef::flagWordWrap},   {"html", VQRenderTextFieldDef::flagHTML},
        {"password", VQRenderTextFieldDef::flagPassword},   {"readonly", VQRenderTextFieldDef::flagReadOnly},
        {"noselect", VQRenderTextFieldDef::flagNoSelect},   {"autosize", VQRenderTextFieldDef::flagAutoSize},
        {"outlines", VQRenderTextFieldDef::flagUseOutlines}};
    for (const auto& [word, flag] : kFlags)
        if (line.Flag(word)) flags |= flag;
    if (line.Has("font")) {
        // size= is read only together with font=. The text of a field is not checked against the
        // font's glyphs, unlike that of a static text.
        const Symbol& font = Find(line, line.Get("font"), "font");
        field->SetFontId(font.id);
        field->SetFontHeight(Twips(line.Has("size") ? VQMovieNumber(line, line.Get("size"), "size") : 12));
        flags |= VQRenderTextFieldDef::flagHasFont;
    }
    if (line.Has("color")) {
        field->SetTextColor(VQMovieColor(line, line.Get("color")));
        flags |= VQRenderTextFieldDef::flagHasTextColor;
    }
    if (line.Has("maxchars")) {
        field->SetMaxLength(int32_t(VQMovieNumber(line, line.Get("maxchars"), "maxchars")));
        flags |= VQRenderTextFieldDef::flagHasMaxLength;
    }
    if (line.Has("text")) {
        field->SetInitialText(VQString::FromUtf8(line.Get("text")));
        flags |= VQRenderTextFieldDef::flagHasText;
    }
    std::string align = ChoiceSetting(line, "align", {"left", "center", "right", "justify"});
    // The numbers are those of the SWF format, which puts right before center: 0 left, 1 right, 2
    // center, 3 justify.
    field->SetAlign(align == "right" ? 1 : align == "center" ? 2 : align == "justify" ? 3 : 0);
    field->SetVariableName(VQString::FromUtf8(line.Get("var")));
    field->SetEditFlags(flags);
    // release gives the field up at the moment it is handed to the dictionary.
    Store(name, owned.release());
}

// The frames are filled at once, not held back as those of the root are, so whatever they place
// has to be defined above the sprite.
void VQMovieBuilder::Sprite(const VQMovieLine& line) {
    CheckMovieLine(line, 1, {"frames"}, {}, true);
    std::string name = line.words.empty() ? std::string() : line.words[0];
    std::vector<const VQMovieLine*> frames;
    int count = line.Has("frames") ? int(VQMovieNumber(line, line.Get("frames"), "frames")) : 1;
    for (const auto& child : line.children) {
        if (child->keyword != "frame") throw VQMovieError(child->line, "A sprite holds frame blocks.");
        if (child->words.empty()) throw VQMovieError(child->line, "frame needs its number.");
        CheckMovieLine(*child, 1, {"label"}, {}, true);
        // As with the movie, the highest frame block raises the count. The sprite is created with
        // a fixed number of frames, so all the blocks are looked at first.
        count = std::max(count, int(VQMovieNumber(*child, child->words[0], "frame number")));
        frames.push_back(child.get());
    }
    if (count < 1 || count > 16000) throw VQMovieError(line.line, "A sprite has 1 to 16000 frames.");
    int32_t id = Define(line, name, "sprite");
    auto* sprite = new VQRenderSpriteDef(id, count, m_writer->GetDictionary());
    // Stored before its frames are filled, so that the dictionary holds the sprite if one of their
    // lines is refused.
    Store(name, sprite);
    Frames(sprite, frames, count);
}

void VQMovieBuilder::Button(const VQMovieLine& line) {
    CheckMovieLine(line, 1, {}, {"menu"}, true);
    std::string name = line.words.empty() ? std::string() : line.words[0];
    Define(line, name, "button");
    auto* button = new VQRenderButtonDef;
    button->SetTrackAsMenu(line.Flag("menu"));
    Store(name, button);
    // The depth for the next state line that does not give its own.
    int depth = 1;
    // The bits are the SWF button conditions, one for each change of the pointer. dragOut and
    // dragOver join two of them, because a push button and a menu button report the same gesture
    // as different changes: 0x0110 is 0x0100 with 0x0010, and 0x00A0 is 0x0080 with 0x0020.
    static const std::pair<const char*, uint16_t> kEvents[] = {
        {"rollOver", 0x0001}, {"rollOut", 0x0002},        {"press", 0x0004},    {"release", 0x0008},
        {"dragOut", 0x0110},  {"dragOver", 0x00A0},       {"releaseOutside", 0x0040}};
    for (const auto& child : line.children) {
        const VQMovieLine& c = *child;
        if (c.keyword == "state") {
            if (c.words.size() != 2) throw VQMovieError(c.line, "state takes the states and a symbol.");
            CheckMovieLine(c, 2, {"depth", "x", "y", "scale", "scalex", "scaley", "rotate"});
            uint8_t states = 0;
            // One line can serve several states, as in "up,over", whose bits are joined. An empty
            // piece, as after a trailing comma, is refused as an unknown state.
            for (const std::string& state : SplitList(c.words[0], ',')) {
                if (state == "up") states |= VQRenderButtonRecord::stateUp;
                else if (state == "over") states |= VQRenderButtonRecord::stateOver;
                else if (state == "down") states |= VQRenderButtonRecord::stateDown;
                else if (state == "hit") states |= VQRenderButtonRecord::stateHitTest;
                else throw VQMovieError(c.line, "A state is up, over, down or hit, not " + state + ".");
            }
            VQRenderButtonRecord record;
            record.flags = states;
            record.placement.SetCharacterId(Find(c, c.words[1]).id);
            record.placement.SetDepth(c.Has("depth") ? int32_t(VQMovieNumber(c, c.Get("depth"), "depth")) : depth);
            record.placement.SetMatrix(PlacementMatrix(c));
            button->Records().push_back(record);
            // Counts lines with a depth of their own as well: three state lines of which the
            // second has depth=9 get the depths 1, 9 and 3.
            ++depth;
        } else if (c.keyword == "on") {
            // Either an event and a script, or key= with the script as the only word needed. In
            // both forms the script is the last word, which is what gets compiled below.
            if (c.words.size() != 2 && !(c.words.size() == 1 && c.Has("key")))
                throw VQMovieError(c.line, "on takes an event and one quoted script.");
            CheckMovieLine(c, 2, {"key"});
            uint16_t conditions = 0;
            if (c.Has("key")) {
                std::string key = c.Get("key");
                if (key.size() != 1) throw VQMovieError(c.line, "key= takes one character.");
                // The key code fills the upper seven bits of the conditions, above the pointer
                // events: "A" is 65, and shifted by 9 that is 0x8200.
                conditions = uint16_t(uint16_t(static_cast<unsigned char>(key[0]) & 0x7F) << 9);
            } else {
                for (const auto& [event, bits] : kEvents)
                    if (c.words[0] == event) conditions = bits;
                // No event has the value 0, so 0 safely means that the word was not in the table.
                if (!conditions) throw VQMovieError(c.line, "Unknown button event " + c.words[0] + ".");
            }
            VQRenderDoAction actions;
            std::vector<uint8_t> bytes = Script(c, c.words.back());
            actions.SetActionBytes(bytes.data(), int32_t(bytes.size()));
            button->AddConditionActions(actions, conditions);
        } else {
            throw VQMovieError(c.line, "A button holds state and on lines.");
        }
    }
}

// Compiles the script of a frame or button line. file= takes precedence, and the inline code is
// then not used. Compiler errors become movie errors on the line that holds or names the script,
// with the compiler's own description as the text.
std::vector<uint8_t> VQMovieBuilder::Script(const VQMovieLine& line, const std::string& inlineCode) {
    try {
        if (line.Has("file")) return m_compiler->CompileScriptFile(Path(line.Get("file")));
        // The label stands in for a file name, so that a message about inline code points to its
        // line.
        return m_compiler->CompileScriptText(
            "(script of line " + std::to_string(line.line) + ")", inlineCode);
    } catch (const VQAs2Error& error) {
        throw VQMovieError(line.line, m_compiler->Describe(error));
    }
}

// Fills the timeline of the root or of a sprite. Tags are added in the order of the lines, and
// several blocks may name the same frame: their content adds up, with the later block's after the
// earlier one's.
void VQMovieBuilder::Frames(VQRenderSpriteDef* timeline, const std::vector<const VQMovieLine*>& frames,
                            int frameCount) {
    for (const VQMovieLine* frameLine : frames) {
        // An absent number is passed on as an empty text, which VQMovieNumber refuses. A fraction
        // is dropped, so 2.7 means frame 2.
        int index = int(VQMovieNumber(*frameLine, frameLine->words.empty() ? "" : frameLine->words[0], "frame number"));
        // Numbers above the count cannot come from the counting passes, but 0 and negative ones
        // slip through their maximum and are caught here.
        if (index < 1 || index > frameCount) throw VQMovieError(frameLine->line, "The frame number is out of range.");
        // Frames are numbered from 1 in the description and from 0 in the timeline.
        VQRenderFrame* frame = timeline->GetFrame(index - 1);
        if (frameLine->Has("label")) frame->SetLabel(VQString::FromUtf8(frameLine->Get("label")));
        for (const auto& child : frameLine->children) {
            const VQMovieLine& c = *child;
            if (c.keyword == "place" || c.keyword == "move") {
                bool move = c.keyword == "move";
                if (!c.Has("depth")) throw VQMovieError(c.line, c.keyword + " needs depth=D.");
                int32_t depth = int32_t(VQMovieNumber(c, c.Get("depth"), "depth"));
                if (depth < 1 || depth > 16000) throw VQMovieError(c.line, "A depth is 1 to 16000.");
                if (!move && c.words.size() != 1) throw VQMovieError(c.line, "place names one symbol.");
                // A move names no symbol, so any plain word on its line is refused; it finds its
                // object by depth.
                CheckMovieLine(c, move ? 0 : 1, kPlacementSettings);
                // The placement is the frame's once added; until then a fault frees it.
                auto owned = std::make_unique<VQRenderPlaceObject>(move ? 0 : Find(c, c.words[0]).id, depth,
                                                                   PlacementMatrix(c));
                VQRenderPlaceObject* place = owned.get();
                place->SetRefCounted();
                uint32_t flags = move ? VQRenderPlaceObject::flagMove : VQRenderPlaceObject::flagHasCharacter;
                // A move without position, scale or rotation leaves the matrix out, so that
                // changing just the alpha does not shift the object. One such setting brings the
                // whole matrix along with defaults for the rest: "move depth=3 x=50" also sets y
                // to 0, scale to 1 and rotation to 0.
                if (!move || HasPlacementSettings(c)) flags |= VQRenderPlaceObject::flagHasMatrix;
                if (c.Has("name")) {
                    flags |= VQRenderPlaceObject::flagHasName;
                    place->SetInstanceName(VQString::FromUtf8(c.Get("name")));
                }
                if (c.Has("alpha")) {
                    VQRenderColorTransform transform;
                    // Percent become a multiplier in which 256 is full strength: 50 gives 128.
                    // Values outside 0 to 100 are clamped, not refused.
                    transform.alphaMult = int32_t(std::lround(
                        std::clamp(VQMovieNumber(c, c.Get("alpha"), "alpha"), 0.0, 100.0) * 256 / 100));
                    // Has to follow the change of alphaMult, since the flag describes the current
                    // values.
                    transform.UpdateIdentityFlag();
                    place->SetColorTransform(transform);
                    flags |= VQRenderPlaceObject::flagHasColorTransform;
                }
                if (c.Has("blend")) {
                    place->SetBlendMode(uint8_t(BlendMode(c, c.Get("blend"))));
                    flags |= VQRenderPlaceObject::flagHasBlendMode;
                }
                // Set once all the optional parts are in place; a part whose flag is missing here
                // would not be announced in the tag.
                place->SetPlaceFlags(flags);
                place->ClearClipActionsReference();
                // From here the frame owns the placement.
                frame->AddTag(owned.release());
            } else if (c.keyword == "remove") {
                if (!c.Has("depth")) throw VQMovieError(c.line, "remove needs depth=D.");
                CheckMovieLine(c, 0, {"depth"});
                auto* remove = new VQRenderRemoveObject(int32_t(VQMovieNumber(c, c.Get("depth"), "depth")));
                remove->SetRefCounted();
                frame->AddTag(remove);
            } else if (c.keyword == "script") {
                // An inline script needs exactly one word, while with file= no word is allowed,
                // which the check below enforces.
                if (!c.Has("file") && c.words.size() != 1)
                    throw VQMovieError(c.line, "script takes one quoted script or file=PATH.");
                CheckMovieLine(c, c.Has("file") ? 0 : 1, {"file"});
                // The script is compiled before anything is added, so a faulty one leaves no
                // actions in the frame.
                VQAs2MovieWriter::AddFrameActions(timeline, index - 1, Script(c, c.words.empty() ? "" : c.words[0]));
            } else {
                throw VQMovieError(c.line, "A frame holds place, move, remove and script lines.");
            }
        }
    }
}
