#pragma once
// VQMovieBuilder: a movie description (VQMovieDescription) into a SWF movie, written
// through the swf library. Statements, in the order they stand (a symbol is defined
// before it is used):
//
//   movie [size=WxH] [rate=R] [background=#RRGGBB] [version=N] [frames=N] [compress]
//   classpath DIR                       folders of classes (the description's first)
//   shape NAME                          children: fill, line, path
//       fill solid #RRGGBB[AA]
//       fill linear|radial COLOR[@RATIO]... [angle=DEG]     fitted to the shape's box
//       fill bitmap IMAGE [clip] [smooth=no] [scale=S]
//       line WIDTH COLOR
//       path [fill=N] [line=N] "SVG path data"               pixels; N from 1, 0 for none
//   image NAME file=PATH                PNG (lossless) or JPEG (kept as it is)
//   font NAME family="Family"|file=PATH [index=N] [bold] [italic] glyphs=RANGES [name="..."]
//   text NAME font=FONT size=PX [color=#..] [align=left|center|right] "text\nlines"
//   textfield NAME width=W height=H [font=FONT size=PX] [color=#..] [text="..."]
//       [var=NAME] [align=...] [maxchars=N] [border] [multiline] [wordwrap] [html]
//       [password] [readonly] [noselect] [autosize] [outlines]
//   sprite NAME [frames=N]              children: frame blocks
//   button NAME [menu]                  children: state and on lines
//       state up,over,down,hit SYMBOL [placement settings]
//       on release|press|releaseOutside|rollOver|rollOut|dragOver|dragOut|key=K "script"
//   export SYMBOL [as=LINKAGE]          exported under a linkage name
//   class SYMBOL CLASS                  the symbol's instances are of CLASS (exported too)
//   frame N [label=NAME]                a frame of the root (or, inside sprite, of it)
//       place SYMBOL depth=D [name=N] [x=] [y=] [scale=] [scalex=] [scaley=] [rotate=]
//           [alpha=PERCENT] [blend=NAME]
//       move depth=D [the same settings]  changes what stands at the depth
//       remove depth=D
//       script "code" | script file=PATH
//
// Paths are relative to the description's folder. A fault throws VQMovieError with
// its line; a script's compile error names its own place. A setting, flag or indented
// line that a statement does not take is a fault, and so is a character of a text that
// its font has no glyph for.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VQMovieDescription.h"

class VQAs2Compiler;
class VQAs2MovieWriter;
class VQRenderDefinition;
class VQRenderFontDef;
class VQRenderSpriteDef;

class VQMovieBuilder {
public:
    // folder: where the description's relative paths start.
    explicit VQMovieBuilder(std::string folder);
    ~VQMovieBuilder();

    std::vector<uint8_t> Build(const std::string& description);

private:
    struct Symbol {
        int32_t id = 0;
        std::string kind;
        VQRenderDefinition* definition = nullptr;
    };

    void ReadSettings(const std::vector<std::unique_ptr<VQMovieLine>>& lines);
    void Statement(const VQMovieLine& line);
    void Shape(const VQMovieLine& line);
    void Image(const VQMovieLine& line);
    void Font(const VQMovieLine& line);
    void Text(const VQMovieLine& line);
    void TextField(const VQMovieLine& line);
    // Refuses a text with a character that the font has no glyph for, naming it.
    void CheckGlyphs(const VQMovieLine& line, const std::string& fontName, const VQRenderFontDef* font,
                     const std::string& text);
    void Sprite(const VQMovieLine& line);
    void Button(const VQMovieLine& line);
    void Export(const VQMovieLine& line, const std::string& symbol, const std::string& linkage);
    void Frames(VQRenderSpriteDef* timeline, const std::vector<const VQMovieLine*>& frames, int frameCount);
    std::vector<uint8_t> Script(const VQMovieLine& line, const std::string& inlineCode);

    const Symbol& Find(const VQMovieLine& line, const std::string& name, const char* kind = nullptr) const;
    int32_t Define(const VQMovieLine& line, const std::string& name, const std::string& kind);
    // Keeps a new definition of a defined symbol in the dictionary under its id.
    void Store(const std::string& name, VQRenderDefinition* definition);
    std::string Path(const std::string& relative) const;

    std::string m_folder;
    int m_version = 8;
    std::vector<std::string> m_classPath;
    std::unique_ptr<VQAs2MovieWriter> m_writer;
    std::unique_ptr<VQAs2Compiler> m_compiler;
    std::map<std::string, Symbol> m_symbols;
    struct ClassLink {
        int32_t id;       // the symbol's
        std::string cls;  // the class's full name
        int line;         // the class statement's
    };
    std::vector<ClassLink> m_classLinks;
    int m_scripts = 0;
};

// Numbers as written in a description (a fault names the line).
double VQMovieNumber(const VQMovieLine& line, const std::string& text, const char* what);
// "#RRGGBB" or "#RRGGBBAA" as 0xRRGGBBAA.
uint32_t VQMovieColor(const VQMovieLine& line, const std::string& text);
