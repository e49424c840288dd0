// The HTML reader's event traces over real text-field HTML and over the cases that
// decide its behaviour, and the typed readings of attribute values.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/html/VQHTMLAttributes.h"
#include "foundation/html/VQHTMLEntityResolver.h"
#include "foundation/html/VQHTMLReader.h"
#include "foundation/html/VQHTMLTag.h"
#include "foundation/io/VQFile.h"
#include "foundation/tests/image_test_util.h"

namespace fs = std::filesystem;

namespace {

// Makes line breaks visible so that a trace stays on one line. Working on UTF-8 bytes is sound
// because a line feed or carriage return byte can't occur inside a multi-byte character.
std::string Escape(const VQString& text) {
    std::string out;
    for (char c : text.ToUtf8()) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Writes every event as one item: B, E (E! when aborted), <name a=v>, </name>,
// "text", <!--text-->.
class Recorder : public VQHTMLReaderEvents {
public:
    std::vector<std::string> events;
    std::string abortOn;  // an item that sets abort when it is sent

    // Joins the items with " | ". A run that sends no events gives an empty string, which the mask
    // and empty-input tests rely on.
    std::string Trace() const {
        std::string out;
        for (const std::string& e : events) out += (out.empty() ? "" : " | ") + e;
        return out;
    }

    void BeginParse(uintptr_t, bool* abort) override { Add("B", abort); }
    void StartTag(VQHTMLTag* tag, uintptr_t, bool* abort) override {
        std::string item = "<";
        item += tag->GetName().ToUtf8();
        // A tag may come without an attribute list, so the pointer is tested first. Values are
        // written without their quotes, so a trace can't show which quoting the HTML used.
        if (VQHTMLAttributes* attributes = tag->GetAttributes())
            for (int i = 0; i < attributes->GetCount(); ++i) {
                VQHTMLElementAttribute a = attributes->GetAttribute(i);
                item += ' ';
                item += a.GetName().ToUtf8();
                item += '=';
                item += Escape(a.GetValue());
            }
        Add(item + ">", abort);
    }
    void EndTag(VQHTMLTag* tag, uintptr_t, bool* abort) override { Add("</" + tag->GetName().ToUtf8() + ">", abort); }
    void Characters(const VQString* text, uintptr_t, bool* abort) override {
        std::string item = "\"";
        item += Escape(*text);
        Add(item + "\"", abort);
    }
    void Comment(const VQString* text, uintptr_t, bool* abort) override {
        Add("<!--" + Escape(*text) + "-->", abort);
    }
    // This event carries no abort flag to set; it is the last one and arrives after an abort too,
    // with aborted true.
    void EndParse(uintptr_t, bool aborted) override { events.push_back(aborted ? "E!" : "E"); }

private:
    // The item is recorded before the abort is decided, so the aborting event itself appears in
    // the trace. The flag is written on each call, and since no item is empty, the default empty
    // abortOn never stops a run.
    void Add(const std::string& item, bool* abort) {
        events.push_back(item);
        *abort = item == abortOn;
    }
};

// Each call has its own reader and recorder, so no state carries over from case to case. The
// number of UTF-16 units the reader took is handed out through consumed if the caller gives a
// pointer.
std::string TraceOf(const std::u16string& html, uint32_t mask = VQHTMLReader::eventAll, const std::string& abortOn = "",
                    int* consumed = nullptr) {
    Recorder recorder;
    recorder.abortOn = abortOn;
    VQHTMLReader reader;
    reader.SetEventHandler(&recorder);
    reader.SetEventMask(mask);
    int n = reader.ReadString(html.c_str());
    if (consumed) *consumed = n;
    return recorder.Trace();
}

// The tables hold UTF-8 while the reader takes UTF-16. The result is a copy, because the view
// points into the local string.
std::u16string U16(const std::string& utf8) {
    VQString s = VQString::FromUtf8(utf8);
    return std::u16string(s.View());
}

struct TraceCase {
    const char* html;
    const char* trace;
};

// The checks do not stop at the first mismatch, so one run shows every failing sample along with
// its HTML.
void CheckTraces(const TraceCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(TraceOf(U16(cases[i].html)), cases[i].trace) << "html: " << cases[i].html;
}

}  // namespace

// HTML set on text fields by the corpus's text-field movies (their .as sources).
TEST(VQHTMLReader, TracesOfRealTextFieldHTML) {
    // White space before the first text or tag and at the very end is dropped, while white space
    // between tags is kept: " <b> </b> " sends just the inner blank. Line breaks inside text stay
    // as they are. The reader does not balance tags, so a plain <br> sends a start event and no
    // end event.
    const TraceCase cases[] = {
        {"\n", "B | E"},
        {" \n", "B | E"},
        {" test ", "B | \"test\" | E"},
        {"\ntest\n", "B | \"test\" | E"},
        {"test\ntest\n\ntest\n\n\ntest", "B | \"test\\ntest\\n\\ntest\\n\\n\\ntest\" | E"},
        {"<b>test</b>\n", "B | <b> | \"test\" | </b> | E"},
        {"<p>\n</p>", "B | <p> | \"\\n\" | </p> | E"},
        {"<b></b>\n", "B | <b> | </b> | E"},
        {" <b> </b> ", "B | <b> | \" \" | </b> | E"},
        {"<b>\ntest\n</b>", "B | <b> | \"\\ntest\\n\" | </b> | E"},
        {" <p>test</p>  <p>test</p> ", "B | <p> | \"test\" | </p> | \"  \" | <p> | \"test\" | </p> | E"},
        {"<a href=\"http://example.com\"></a>\n", "B | <a href=http://example.com> | </a> | E"},
        {"<textformat leading=\"1\"><p><font color=\"#111111\"></font></p></textformat>\n",
         "B | <textformat leading=1> | <p> | <font color=#111111> | </font> | </p> | </textformat> | E"},
        {"<b><i><u>test</u> <u>test</u></i> <i><u>test</u> <u>test</u></i></b>",
         "B | <b> | <i> | <u> | \"test\" | </u> | \" \" | <u> | \"test\" | </u> | </i> | \" \" | <i> | <u> | "
         "\"test\" | </u> | \" \" | <u> | \"test\" | </u> | </i> | </b> | E"},
        {"<i><a href=\"http://example.com/\"><font color=\"#010101\"><textformat leading=\"0\"><b>test</b>"
         "</textformat></font></a></i>",
         "B | <i> | <a href=http://example.com/> | <font color=#010101> | <textformat leading=0> | <b> | \"test\" | "
         "</b> | </textformat> | </font> | </a> | </i> | E"},
        {" <p align=\"right\">test</p> <p align=\"left\">test</p> ",
         "B | <p align=right> | \"test\" | </p> | \" \" | <p align=left> | \"test\" | </p> | E"},
        {"<font color=\"#aaaaaa\" face=\"Noto Sans\">test<font color=\"#000000\"> </font>test</font>",
         "B | <font color=#aaaaaa face=Noto Sans> | \"test\" | <font color=#000000> | \" \" | </font> | \"test\" | "
         "</font> | E"},
        {"<font color=\"#aaaaaa\" face=\"Noto Sans\">test</font>\n<font color=\"#aaaaaa\" face=\"Noto Sans\">test</font>",
         "B | <font color=#aaaaaa face=Noto Sans> | \"test\" | </font> | \"\\n\" | <font color=#aaaaaa face=Noto Sans> | "
         "\"test\" | </font> | E"},
        {"line 1 <br> line 2", "B | \"line 1 \" | <br> | \" line 2\" | E"},
        {"<p>line 1</p><br><p>line 2</p>",
         "B | <p> | \"line 1\" | </p> | <br> | <p> | \"line 2\" | </p> | E"},
        {"<font kerning=\"1\"><i><br></i>text</font>",
         "B | <font kerning=1> | <i> | <br> | </i> | \"text\" | </font> | E"},
        {"test <b> test <br> test </b> test <br> test",
         "B | \"test \" | <b> | \" test \" | <br> | \" test \" | </b> | \" test \" | <br> | \" test\" | E"},
        {"text<br><textformat indent=\"5\"><textformat rightmargin=\"3\"><br></textformat></textformat>",
         "B | \"text\" | <br> | <textformat indent=5> | <textformat rightmargin=3> | <br> | </textformat> | "
         "</textformat> | E"},
        {"<font face=\"X\">asdfghjkl<br>jasdhhjasd<br>ajshdjhasd<br>jashdasjdh</font>",
         "B | <font face=X> | \"asdfghjkl\" | <br> | \"jasdhhjasd\" | <br> | \"ajshdjhasd\" | <br> | \"jashdasjdh\" | "
         "</font> | E"},
    };
    CheckTraces(cases, std::size(cases));
}

// Every HTML text of the corpus's text-field movies: each tag is recognised.
TEST(VQHTMLReader, EveryCorpusTextFieldSampleParses) {
    // The samples come from outside the test's own sources, so their absence skips the test
    // instead of failing it.
    fs::path avm1 = fs::path(VQ_CORPUS_DIR) / "avm1";
    if (!fs::exists(avm1)) GTEST_SKIP() << "corpus not present";
    const std::string call = "runTest(text, '";
    int samples = 0;
    for (const char* movie : {"edittext_html_swf8", "edittext_html_condensewhite_swf8", "edittext_html_align_swf7",
                              "edittext_html_color"}) {
        std::ifstream in(avm1 / movie / "test.as");
        std::string line;
        while (std::getline(in, line)) {
            size_t at = line.find(call);
            if (at == std::string::npos) continue;
            // The script's string literal, its escapes undone.
            std::string html;
            bool closed = false;
            // Walks the literal up to its closing quote. A backslash before the quote is consumed
            // together with it below, so an escaped quote does not end the sample.
            for (size_t i = at + call.size(); i < line.size(); ++i) {
                if (line[i] == '\'') {
                    closed = true;
                    break;
                }
                if (line[i] != '\\' || i + 1 == line.size()) {
                    html += line[i];
                    continue;
                }
                char e = line[++i];
                // An escape other than n, r or t stands for the character itself, which covers the
                // escaped quote and the escaped backslash.
                html += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
            }
            // A literal that does not end on its own line is left out and not counted.
            if (!closed) continue;
            ++samples;
            // A plain scan gives the expected counts: '<' before a letter is a start tag, '</' an
            // end tag. This works for samples without self-closing tags, which would send an end
            // event that the scan doesn't count.
            size_t starts = 0, ends = 0;
            for (size_t i = 0; i + 1 < html.size(); ++i) {
                if (html[i] != '<') continue;
                if (std::isalpha(static_cast<unsigned char>(html[i + 1]))) ++starts;
                if (html[i + 1] == '/') ++ends;
            }
            Recorder recorder;
            VQHTMLReader reader;
            reader.SetEventHandler(&recorder);
            // The converted text is kept in a variable so that the pointer passed to the reader
            // stays valid during the call.
            std::u16string text = U16(html);
            int consumed = reader.ReadString(text.c_str());
            size_t gotStarts = 0, gotEnds = 0;
            for (const std::string& e : recorder.events) {
                // End tags are recognised before start tags because both items begin with '<', and
                // comments are left out. Text items begin with a quote, so text that itself
                // contains '<' is not counted as a tag.
                if (e.rfind("</", 0) == 0)
                    ++gotEnds;
                else if (e[0] == '<' && e.rfind("<!--", 0) != 0)
                    ++gotStarts;
            }
            EXPECT_EQ(gotStarts, starts) << html;
            EXPECT_EQ(gotEnds, ends) << html;
            EXPECT_EQ(recorder.events.front(), "B");
            EXPECT_EQ(recorder.events.back(), "E");
            EXPECT_EQ(consumed, int(text.size())) << html;
        }
    }
    // A file that can't be opened yields no lines and no error. The lower bound keeps the test
    // from passing when few or no samples were found.
    EXPECT_GT(samples, 250);
}

TEST(VQHTMLReader, EntitiesWhiteSpaceCommentsAndTags) {
    // An entity needs its ';' or it stays text. A '<' that opens no valid tag is text too: one
    // followed by a blank or a digit, an unclosed "<b", or "</b >" with its blank. "<>" gives up
    // just the '<', so the text goes on with ">b". A self-closing tag sends a start and an end
    // event, and an unclosed comment runs to the end of the input. The no-break space is not
    // trimmed as white space is.
    const TraceCase cases[] = {
        {"a &amp; b<b>x</b>", "B | \"a & b\" | <b> | \"x\" | </b> | E"},
        {"  hello", "B | \"hello\" | E"},
        {"x&#65;&#x42;y", "B | \"xABy\" | E"},
        {"&Agrave;&agrave;&AGRAVE;", "B | \"ÀàÀ\" | E"},
        {"&curren;&current;", "B | \"&curren;¤\" | E"},
        {"&lt;b&gt; &QUOT;&Apos;", "B | \"<b> \"'\" | E"},
        {"&eth;&ETH;&Eth;&THORN;&thorn;", "B | \"ðÐÐÞþ\" | E"},
        {"&amp &nbsp;x", "B | \"&amp \xC2\xA0x\" | E"},
        {"<!-- note -->", "B | <!-- note --> | E"},
        {"<!-- note", "B | <!-- note--> | E"},
        {"<!-- a -- >b", "B | <!-- a --> | \"b\" | E"},
        {"<!-- a --x>b", "B | \"<!-- a --x>b\" | E"},
        {"<br/>", "B | <br> | </br> | E"},
        {"</b >", "B | \"</b >\" | E"},
        {"a<>b", "B | \"a\" | \">b\" | E"},
        {"1 < 2 <3", "B | \"1 < 2 <3\" | E"},
        {"<font color=\"#FF0000\" size='3'>x</font>", "B | <font color=#FF0000 size=3> | \"x\" | </font> | E"},
        {"<p align=center/>", "B | <p align=center> | </p> | E"},
        {"<p !>x", "B | <p> | \"x\" | E"},
        {"<b", "B | \"<b\" | E"},
        {"<a href='x>y'>t</a>", "B | <a href=x>y> | \"t\" | </a> | E"},
        {"<font  face=\"A\"\n color=red >z", "B | <font face=A color=red> | \"z\" | E"},
        {"<font face = \"A\">z", "B | \"<font face = \"A\">z\" | E"},  // no spaces around '=' 
    };
    CheckTraces(cases, std::size(cases));
}

// An empty comment still sends its own event, and text between two comments is sent before the
// second one.
TEST(VQHTMLReader, CommentTextIsClearedAfterItIsSent) {
    // Without the mend, the tags after a comment were sent as that comment again, and
    // an empty comment repeated the events of the tag before it.
    const TraceCase cases[] = {
        {"<!--c--><b>x</b>", "B | <!--c--> | <b> | \"x\" | </b> | E"},
        {"<b>x</b><!----><i>y</i>", "B | <b> | \"x\" | </b> | <!----> | <i> | \"y\" | </i> | E"},
        {"<!--1-->a<!--2--><br>", "B | <!--1--> | \"a\" | <!--2--> | <br> | E"},
    };
    CheckTraces(cases, std::size(cases));
}

// The number runs as far as its digits go: in "&#x41 B; c" the blank ends 0x41, so 'A' is followed
// by " B; c". A ';' directly after the digits is swallowed. Without any digit the whole entity
// stays text. 65601 is 65536 + 65, so its low 16 bits give 'A'.
TEST(VQHTMLReader, NumericEntityEndsWhereItsNumberEnds) {
    // Without the mend, "&#65abc;" swallowed "abc;" and "&#65 x" (no ';') stayed text.
    const TraceCase cases[] = {
        {"&#65abc;", "B | \"Aabc;\" | E"},
        {"&#x41 B; c", "B | \"A B; c\" | E"},
        {"x&#66", "B | \"xB\" | E"},
        {"&#x4a;&#X4B;", "B | \"JK\" | E"},
        {"&#;&#x;&#xZ;&#a1;", "B | \"&#;&#x;&#xZ;&#a1;\" | E"},
        {"&#65601;", "B | \"A\" | E"},  // only the low 16 bits
    };
    CheckTraces(cases, std::size(cases));
}

// The exact spelling of a name decides between the small and the capital letter; a name in
// capitals throughout gives the capital.
TEST(VQHTMLReader, SmallLettersWithStrokeAndLigatureStaySmall) {
    // Without the mend "&oslash;" and "&aelig;" gave the capital letters.
    EXPECT_EQ(TraceOf(u"&oslash;&Oslash;&OSLASH;&aelig;&AElig;&AELIG;"), "B | \"øØØæÆÆ\" | E");
}

TEST(VQHTMLReader, MaskAbortAndOptions) {
    // The mask covers the begin and end events as well, so these traces have no B or E.
    EXPECT_EQ(TraceOf(u"a<b>c</b><!--d-->", VQHTMLReader::eventCharacters), "\"a\" | \"c\"");
    EXPECT_EQ(TraceOf(u"a<b>c</b><!--d-->", VQHTMLReader::eventStartTag | VQHTMLReader::eventComment),
              "<b> | <!--d-->");
    // Aborting in the start tag of a self-closing tag: no end tag follows.
    int consumed = 0;
    EXPECT_EQ(TraceOf(u"x<br/>y", VQHTMLReader::eventAll, "<br>", &consumed), "B | \"x\" | <br> | E!");
    // The tag that caused the abort counts as read: "x<br/>" is six units, and the y after it is
    // not.
    EXPECT_EQ(consumed, 6);
    EXPECT_EQ(TraceOf(u"x<b>y", VQHTMLReader::eventAll, "B"), "B | E!");
    EXPECT_EQ(TraceOf(u"x<b>y", VQHTMLReader::eventAll, "\"x\""), "B | \"x\" | E!");
    // Empty input sends nothing, not even the begin and end events.
    EXPECT_EQ(TraceOf(u""), "");

    VQHTMLReader reader;
    bool resolve = false;
    // Option 0 decides whether entities are resolved and is on by default. Option 1 is refused,
    // and the false result is the only sign of it.
    EXPECT_TRUE(reader.GetBoolOption(0, &resolve));
    EXPECT_TRUE(resolve);
    EXPECT_FALSE(reader.SetBoolOption(1, true));
    // The first argument adds bits, the second removes them, and the old mask is returned: 31 with
    // 32 added is 63, and less 8 it is 55.
    EXPECT_EQ(reader.ChangeEventMask(32, 8), 31u);
    EXPECT_EQ(reader.GetEventMask(), 55u);
    Recorder recorder;
    // The mask is set back first, since the 55 left by the calls above lacks one of the events.
    reader.SetEventMask(VQHTMLReader::eventAll);
    reader.SetEventHandler(&recorder);
    reader.SetBoolOption(0, false);
    reader.ReadString(u"a&amp;b");
    EXPECT_EQ(recorder.Trace(), "B | \"a&amp;b\" | E");
    // Without a handler nothing is sent and the text is still walked.
    VQHTMLReader silent;
    // The count is the full length, 3 + 1 + 4 = 8 units, so a caller can't tell from it whether a
    // handler was set.
    EXPECT_EQ(silent.ReadString(u"<b>x</b>"), 8);
}

TEST(VQHTMLReader, ReadsUTF16Files) {
    // The process number in the name keeps test runs at the same time from writing to the same
    // file.
    fs::path path = fs::temp_directory_path() / ("vq-html-" + std::to_string(::getpid()) + ".txt");
    std::u16string text = u"<b>café</b>";
    {
        // The low byte goes first and there is no byte order mark. The enclosing block closes the
        // stream, so the bytes are on disk before the file is opened for reading.
        std::ofstream out(path, std::ios::binary);
        for (char16_t c : text) {
            out.put(char(c & 0xFF));
            out.put(char(c >> 8));
        }
        out.put('x');  // an odd byte at the end is ignored
    }
    VQFile file;
    ASSERT_TRUE(file.Open(VQString::FromUtf8(path.string()), VQFile::modeRead));
    Recorder recorder;
    VQHTMLReader reader;
    reader.SetEventHandler(&recorder);
    // The result counts UTF-16 units, not bytes: the 23 bytes of the file hold 11 units and the
    // odd one.
    EXPECT_EQ(reader.ReadFile(file), int(text.size()));
    EXPECT_EQ(recorder.Trace(), "B | <b> | \"café\" | </b> | E");
    file.Close();
    fs::remove(path);
}

TEST(VQHTMLTag, ParseResults) {
    // A result of 0 means that the text is no tag. Leading blanks count as consumed, so "
    // </font>" is 2 + 7 = 9. A slash makes a tag self-closing just when '>' follows it: "<b/x>" is
    // a start tag alone. "<>" is the odd case, consuming one unit with neither flag set and no
    // name.
    struct Case {
        const char16_t* text;
        int consumed;
        bool isStart, isEnd;
        const char* name;
    } cases[] = {
        {u"<b>", 3, true, false, "b"},
        {u"  </font>rest", 9, false, true, "font"},
        {u"<br />", 6, true, true, "br"},
        {u"<x:y-z_1.2 a=1>", 15, true, false, "x:y-z_1.2"},
        {u"<>", 1, false, false, ""},
        {u"<1b>", 0, false, false, ""},
        {u"</b x>", 0, false, false, ""},
        {u"<b/x>", 5, true, false, "b"},
        {u"<b", 0, false, false, ""},
        {u"<p a=\"1\"", 0, false, false, ""},
        {u"text", 0, false, false, ""},
    };
    for (const Case& c : cases) {
        VQHTMLTag tag;
        bool isStart = false, isEnd = false;
        EXPECT_EQ(tag.Parse(c.text, &isStart, &isEnd, true), c.consumed) << VQString(c.text).ToUtf8();
        // The flags and the name mean something only after a successful parse, so they are not
        // compared for a text that was refused.
        if (c.consumed == 0) continue;
        EXPECT_EQ(isStart, c.isStart) << VQString(c.text).ToUtf8();
        EXPECT_EQ(isEnd, c.isEnd) << VQString(c.text).ToUtf8();
        EXPECT_EQ(tag.GetName().ToUtf8(), c.name);
    }
    VQHTMLTag tag;
    bool isStart, isEnd;
    // Attributes that are not asked for are still walked over, so the consumed length is 26 either
    // way. The second call parses into the same tag object, which then gets its list.
    ASSERT_EQ(tag.Parse(u"<a href=\"u\" target=_blank>", &isStart, &isEnd, false), 26);
    EXPECT_EQ(tag.GetAttributes(), nullptr);  // attributes not asked for
    ASSERT_EQ(tag.Parse(u"<a href=\"u\" target=_blank>", &isStart, &isEnd, true), 26);
    ASSERT_NE(tag.GetAttributes(), nullptr);
    // Names are compared without regard to case, although they keep the case they were written in.
    EXPECT_EQ(tag.GetAttributes()->GetAttributeByName(u"TARGET").GetValue(), u"_blank");
}

TEST(VQHTMLElementAttribute, ParseAndSetValue) {
    // The consumed length includes leading blanks and the quotes, which the value leaves out. A
    // blank before '=' ends the attribute, so "a = b c" is just the name a. An unclosed quote runs
    // to the end of the text. White space in a value is trimmed at both ends and each run becomes
    // one blank. Entities are resolved once: "&amp;lt;" becomes "&lt;" and not '<'.
    struct Case {
        const char16_t* text;
        int consumed;
        const char* name;
        const char* value;
    } cases[] = {
        {u" size='3' x", 9, "size", "3"},
        {u"color=\"#FF0000\">", 15, "color", "#FF0000"},
        {u"checked>", 7, "checked", ""},
        {u"a = b c", 1, "a", ""},
        {u"a=\"open", 7, "a", "open"},
        {u"a=", 2, "a", ""},
        {u"a=x/>", 3, "a", "x"},
        {u"a=\" \tx\r\ny &amp;lt; \"", 20, "a", "x y &lt;"},
        {u"1a=2", 0, "", ""},
        {u"a!=2", 0, "", ""},
    };
    for (const Case& c : cases) {
        VQHTMLElementAttribute attribute;
        EXPECT_EQ(attribute.Parse(c.text), c.consumed) << VQString(c.text).ToUtf8();
        if (c.consumed == 0) continue;
        EXPECT_EQ(attribute.GetName().ToUtf8(), c.name);
        EXPECT_EQ(attribute.GetValue().ToUtf8(), c.value) << VQString(c.text).ToUtf8();
    }
    VQHTMLElementAttribute attribute;
    // A value set directly has its entities resolved just as a parsed one does, so a caller must
    // not resolve them beforehand.
    attribute.SetValue(u"&lt;&amp;&lt;x&gt;");
    EXPECT_EQ(attribute.GetValue(), u"<&<x>");
}

TEST(VQHTMLElementAttribute, TypedValues) {
    auto make = [](const char16_t* value) { return VQHTMLElementAttribute(u"v", value); };
    // Reading skips leading blanks, takes a sign and stops at the first character that is no
    // digit. Text without a number gives 0, so it can't be told from a real zero, and a number too
    // large is held at INT32_MAX.
    EXPECT_EQ(make(u"  -42px").GetNumber(), -42);
    EXPECT_EQ(make(u"+7").GetNumber(), 7);
    EXPECT_EQ(make(u"x").GetNumber(), 0);
    EXPECT_EQ(make(u"99999999999").GetNumber(), INT32_MAX);
    EXPECT_TRUE(make(u"50%").IsPercent());
    // The result is held to the limit, so 150% gives 100. A number without the percent sign is no
    // percentage and gives 0.
    EXPECT_EQ(make(u"150%").GetPercent(100), 100);
    EXPECT_EQ(make(u"50%").GetPercent(100), 50);
    EXPECT_EQ(make(u"50").GetPercent(100), 0);
    int32_t unit = -1;
    EXPECT_EQ(make(u"12PT").GetLengthUnit(&unit), 12);
    EXPECT_EQ(unit, 7);
    EXPECT_EQ(make(u"3%").GetLengthUnit(&unit), 3);
    EXPECT_EQ(unit, 3);
    // Resetting unit to -1 proves that a bare number leaves it untouched. The length is 0 as well,
    // so "12" without a unit is not taken as a length at all.
    unit = -1;
    EXPECT_EQ(make(u"12").GetLengthUnit(&unit), 0);
    EXPECT_EQ(unit, -1);
    EXPECT_TRUE(make(u"TRUE").IsBoolValue());
    EXPECT_FALSE(make(u"false").IsBoolValue());
    EXPECT_TRUE(make(u"1").IsBoolValue());
    // 65536 is 0x10000, whose low 16 bits are zero, so it reads as false even though the number
    // isn't zero.
    EXPECT_FALSE(make(u"65536").IsBoolValue());  // only the low 16 bits count
    EXPECT_FALSE(make(u"no").IsBoolValue());

    VQHTMLElementAttribute hex = make(u"#FF0000");
    EXPECT_TRUE(hex.IsHexColor());
    EXPECT_EQ(hex.GetColorValue(), 0xFF0000u);
    EXPECT_EQ(hex.GetColorText(), u"#FF0000");
    EXPECT_FALSE(make(u"#").IsHexColor());
    EXPECT_FALSE(make(u"#12G").IsHexColor());
    // Nine hex digits don't fit 32 bits, so the value is held at 0xFFFFFFFF. The unknown name
    // below gives the same value, so callers must ask IsHexColor or IsNamedColor to tell the cases
    // apart.
    EXPECT_EQ(make(u"#123456789").GetColorValue(), 0xFFFFFFFFu);
    VQHTMLElementAttribute border = make(u"ActiveBorder");
    EXPECT_TRUE(border.IsNamedColor());
    EXPECT_TRUE(border.IsSysColor());
    // A system colour name matches whatever its case, and its value comes from the system colour
    // lookup, not from the text of the attribute.
    EXPECT_EQ(border.GetColorValue(), VQGetSysColor(10));
    EXPECT_EQ(border.GetColorText(), u"#b4b4b4");
    VQHTMLElementAttribute red = make(u"red");
    // Common colour names such as red are not known here; they give no colour text.
    EXPECT_FALSE(red.IsNamedColor());
    EXPECT_EQ(red.GetColorValue(), 0xFFFFFFFFu);
    EXPECT_TRUE(red.GetColorText().IsEmpty());
}

TEST(VQHTMLAttributes, ListOperationsAndCopies) {
    VQHTMLAttributes list;
    // Parsing stops in front of the '>', leaving it to the caller: "a=1 B='2' c" is 3 + 1 + 5 + 1
    // + 1 = 11 units.
    EXPECT_EQ(list.Parse(u"a=1 B='2' c>rest"), 11);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetIndexFromName(u"b"), 1);
    EXPECT_EQ(list.GetIndexFromName(u"z"), -1);
    // An index beyond the list gives an empty attribute instead of failing, while the name lookup
    // above reports a miss with -1.
    EXPECT_EQ(list.GetAttribute(7).GetName(), u"");
    EXPECT_EQ(list.GetAttributeByName(u"A").GetValue(), u"1");
    // A text without attributes leaves the list as it was.
    EXPECT_EQ(list.Parse(u"  >"), 0);
    EXPECT_EQ(list.GetCount(), 3);

    // The flag decides what happens to the source: true copies the entries and leaves the list
    // alone, false moves them and leaves it empty.
    VQHTMLAttributes deep(list, true);
    EXPECT_EQ(deep.GetCount(), 3);
    EXPECT_EQ(list.GetCount(), 3);
    VQHTMLAttributes taken(list, false);
    EXPECT_EQ(taken.GetCount(), 3);
    EXPECT_EQ(list.GetCount(), 0);
    // A new attribute goes to the end, so after the three taken over it is found at index 3.
    ASSERT_NE(taken.AddAttribute(u"d", u"4"), nullptr);
    EXPECT_EQ(taken.GetAttribute(3).GetValue(), u"4");
    taken.RemoveAll();
    EXPECT_EQ(taken.GetCount(), 0);
}

TEST(VQHTMLEntityResolver, TableAndLookups) {
    EXPECT_EQ(VQHTMLEntityResolver::CCharEntityRefs().GetCount(), 101);
    char16_t c = 0;
    // The result is the length of the entity with its '&' and ';', here 6, and whatever follows is
    // ignored. A caller can step over the entity by that amount.
    EXPECT_EQ(VQHTMLEntityResolver::Resolve(u"&yuml; tail", &c), 6);
    EXPECT_EQ(c, 0xFF);
    EXPECT_EQ(VQHTMLEntityResolver::Resolve(u"&nbsp;", &c), 6);
    EXPECT_EQ(c, 0xA0);
    EXPECT_EQ(VQHTMLEntityResolver::Resolve(u"&a;", &c), 0);  // too short
    EXPECT_EQ(VQHTMLEntityResolver::Resolve(u"&bogus;", &c), 0);
    // Without the closing ';' nothing is resolved, and the '&' must be the first character: the
    // text is not searched for a later one. In both cases the result is 0.
    EXPECT_EQ(VQHTMLEntityResolver::Resolve(u"&amp", &c), 0);
    EXPECT_EQ(VQHTMLEntityResolver::Resolve(u"x&amp;", &c), 0);
}
