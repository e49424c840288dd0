// The global functions that compile to actions of their own (trace, gotoAndPlay,
// getURL, the string functions of ActionScript 1 ...) rather than to a call.

#include <cctype>
#include <cmath>
#include <map>

#include "VQAs2Actions.h"
#include "VQAs2CodeGen.h"

namespace {
namespace Op = VQAs2Op;
using EK = VQAs2ExprKind;

}  // namespace

int VQAs2PropertyIndex(const std::string& name) {
    // The position in this table is the number pushed for the action, so entries must not be
    // moved. They must also stay in lower case, because only the given name is lowered: "_XScale"
    // gives 2.
    static const char* const names[] = {"_x",       "_y",         "_xscale",     "_yscale",   "_currentframe",
                                        "_totalframes", "_alpha", "_visible",    "_width",    "_height",
                                        "_rotation", "_target",   "_framesloaded", "_name",   "_droptarget",
                                        "_url",     "_highquality", "_focusrect", "_soundbuftime", "_quality",
                                        "_xmouse",  "_ymouse"};
    for (int i = 0; i < int(sizeof(names) / sizeof(names[0])); ++i) {
        const char* n = names[i];
        if (name.size() != std::char_traits<char>::length(n)) continue;
        bool same = true;
        for (size_t k = 0; k < name.size() && same; ++k)
            same = std::tolower(static_cast<unsigned char>(name[k])) == n[k];
        if (same) return i;
    }
    return -1;
}

namespace {

// The method argument of getURL and its kin: "GET" is 1, "POST" 2, anything else 0.
uint8_t MethodFlags(const VQAs2Expr* method) {
    // Only a string literal can be read while compiling, and a null method means the argument was
    // left out. Upper-casing the text lets "post" match as 2.
    if (!method || method->kind != EK::kString) return 0;
    std::string m;
    for (char c : method->text) m += char(std::toupper(static_cast<unsigned char>(c)));
    return m == "GET" ? 1 : m == "POST" ? 2 : 0;
}

// Accepts number literals from 0 to 65535, the range of an unsigned 16-bit field; 2.5 and 70000
// are refused.
bool IsWholeNumber(const VQAs2Expr& e) {
    return e.kind == EK::kNumber && e.number == std::trunc(e.number) && e.number >= 0 && e.number <= 65535;
}

// The cast keeps decimals out of the name: std::to_string of the double 3 would give 3.000000,
// while this gives "_level3".
std::string LevelName(double n) { return "_level" + std::to_string(int64_t(n)); }
}  // namespace

// Picks the actions by the callee's name and returns false, with nothing written, for a name it
// does not handle, so that the caller can compile the call another way. items[0] is the callee and
// the arguments follow it. A branch either sets `result` to say whether its action leaves a value
// and lets the end of the method balance the stack, or balances it itself and returns true.
bool VQAs2CodeGen::EmitGlobalCall(VQAs2Expr& e, bool value) {
    struct Simple {
        uint8_t code;
        int args;
        bool result;
    };
    // Functions that are one action over their arguments pushed in order.
    static const std::map<std::string, Simple> simple = {
        {"trace", {Op::kTrace, 1, false}},
        {"getTimer", {Op::kGetTime, 0, true}},
        {"random", {Op::kRandomNumber, 1, true}},
        {"int", {Op::kToInteger, 1, true}},
        {"chr", {Op::kAsciiToChar, 1, true}},
        {"ord", {Op::kCharToAscii, 1, true}},
        {"mbchr", {Op::kMBAsciiToChar, 1, true}},
        {"mbord", {Op::kMBCharToAscii, 1, true}},
        {"length", {Op::kStringLength, 1, true}},
        {"mblength", {Op::kMBStringLength, 1, true}},
        {"substring", {Op::kStringExtract, 3, true}},
        {"mbsubstring", {Op::kMBStringExtract, 3, true}},
        {"eval", {Op::kGetVariable, 1, true}},
        {"targetPath", {Op::kTargetPath, 1, true}},
        {"removeMovieClip", {Op::kRemoveSprite, 1, false}},
        {"stopDrag", {Op::kEndDrag, 0, false}},
        {"play", {Op::kPlay, 0, false}},
        {"stop", {Op::kStop, 0, false}},
        {"nextFrame", {Op::kNextFrame, 0, false}},
        {"prevFrame", {Op::kPreviousFrame, 0, false}},
        {"stopAllSounds", {Op::kStopSounds, 0, false}},
        {"toggleHighQuality", {Op::kToggleQuality, 0, false}},
        {"call", {Op::kCall, 1, false}},
    };
    const std::string& name = e.items[0]->text;
    size_t count = e.items.size() - 1;
    auto arg = [&](size_t i) -> VQAs2Expr& { return *e.items[i + 1]; };
    // Fail does not return, so the code after a count check may use the arguments that the check
    // covers.
    auto wrongCount = [&](const std::string& expected) {
        Fail(e.items[0]->where, "Wrong number of parameters; " + name + " requires " + expected + ".");
    };
    auto pushUrlRecord = [&](const std::string& url, const std::string& target) {
        std::vector<uint8_t> payload;
        VQAs2PutText(payload, url);
        VQAs2PutText(payload, target);
        m_w->Record(Op::kGetURL, payload);
    };
    auto pushLevel = [&](VQAs2Expr& level) {
        // A literal level is joined while compiling. Otherwise the movie joins "_level" and the
        // value at run time, where the string on the left makes Add2 concatenate.
        if (level.kind == EK::kNumber) {
            m_w->PushString(LevelName(level.number));
        } else {
            m_w->PushString("_level");
            EmitExpr(level, true);
            Op(Op::kAdd2);
        }
    };
    auto getUrl2 = [&](uint8_t flags) { m_w->Record(Op::kGetURL2, {flags}); };
    bool result = false;

    auto found = simple.find(name);
    if (found != simple.end()) {
        const Simple& s = found->second;
        if (int(count) != s.args) wrongCount("exactly " + std::to_string(s.args));
        for (size_t i = 0; i < count; ++i) EmitExpr(arg(i), true);
        Op(s.code);
        result = s.result;
    } else if (name == "getVersion") {
        if (count != 0) wrongCount("exactly 0");
        m_w->PushString("/:$version");
        Op(Op::kGetVariable);
        result = true;
    } else if (name == "getProperty" || name == "setProperty") {
        bool set = name == "setProperty";
        if (count != (set ? 3u : 2u)) wrongCount(set ? "exactly 3" : "exactly 2");
        VQAs2Expr& property = arg(1);
        // The property is settled while compiling: a bare name such as _x is looked up and not
        // evaluated, and a whole number literal is taken as the index itself. Other forms, a
        // string "_x" among them, stay -1 and fail.
        int index = property.kind == EK::kName ? VQAs2PropertyIndex(property.text)
                    : property.kind == EK::kNumber && IsWholeNumber(property) ? int(property.number)
                                                                                : -1;
        if (index < 0) Fail(property.where, "The property of " + name + " must be a clip property such as _x.");
        EmitExpr(arg(0), true);
        m_w->PushNumber(index);
        if (set) {
            // As a value, setProperty gives the value it set.
            EmitExpr(arg(2), true);
            // SetProperty uses up the value, so a copy goes to register 0 first and is pushed back
            // afterwards. The early return then skips the shared ending, which would push
            // undefined on top of it.
            if (value) m_w->StoreRegister(0);
            Op(Op::kSetProperty);
            if (value) m_w->PushRegister(0);
            return true;
        }
        Op(Op::kGetProperty);
        result = true;
    } else if (name == "set") {
        if (count != 2) wrongCount("exactly 2");
        EmitExpr(arg(0), true);
        EmitExpr(arg(1), true);
        if (value) m_w->StoreRegister(0);
        Op(Op::kSetVariable);
        if (value) m_w->PushRegister(0);
        return true;
    } else if (name == "duplicateMovieClip") {
        if (count != 3) wrongCount("exactly 3");
        for (size_t i = 0; i < 3; ++i) EmitExpr(arg(i), true);
        // Depths of script-made clips start at 16384.
        m_w->PushNumber(16384);
        // The addition happens at run time because the depth may be any expression; a depth of 1
        // becomes 16385.
        Op(Op::kAdd2);
        Op(Op::kCloneSprite);
    } else if (name == "startDrag") {
        if (count < 1 || count == 3 || count == 4 || count == 5 || count > 6) wrongCount("1, 2 or 6");
        if (count == 6) {
            // StartDrag takes the target from the top of the stack, then the lock flag, the
            // constrain flag and, if that is 1, the four bounds. The pushes run in reverse, so the
            // bounds are evaluated before the lock flag and the target.
            for (size_t i = 2; i < 6; ++i) EmitExpr(arg(i), true);
            m_w->PushNumber(1);
        } else {
            m_w->PushNumber(0);
        }
        if (count >= 2) EmitExpr(arg(1), true);
        else m_w->PushBool(false);
        EmitExpr(arg(0), true);
        Op(Op::kStartDrag);
    } else if (name == "gotoAndPlay" || name == "gotoAndStop") {
        bool play = name == "gotoAndPlay";
        if (count == 2) Fail(e.items[0]->where, "Scenes are not supported: " + name + " takes a frame only.");
        if (count != 1) wrongCount("exactly 1");
        VQAs2Expr& frame = arg(0);
        if (IsWholeNumber(frame) && frame.number >= 1) {
            std::vector<uint8_t> payload;
            // Scripts count frames from 1 and the record from 0, so gotoAndPlay(5) stores 4. The
            // test above keeps out frame 0, which would fall below the field's range.
            VQAs2PutU16(payload, uint32_t(frame.number - 1));
            m_w->Record(Op::kGotoFrame, payload);
            // The GotoFrame record has no play flag, so a separate Play follows; GotoFrame2 below
            // carries the choice in its payload.
            if (play) Op(Op::kPlay);
        } else if (frame.kind == EK::kString) {
            std::vector<uint8_t> payload;
            VQAs2PutText(payload, frame.text);
            m_w->Record(Op::kGoToLabel, payload);
            if (play) Op(Op::kPlay);
        } else {
            EmitExpr(frame, true);
            m_w->Record(Op::kGotoFrame2, {uint8_t(play ? 1 : 0)});
        }
    } else if (name == "nextScene" || name == "prevScene") {
        Fail(e.items[0]->where, "Scenes are not supported: " + name + ".");
    } else if (name == "getURL") {
        if (count < 1 || count > 3) wrongCount("1 to 3");
        VQAs2Expr* window = count > 1 ? &arg(1) : nullptr;
        // A GetURL record holds two fixed texts and no method, so it serves only when URL and
        // window are literals and no method is given. Otherwise GetURL2 takes both texts from the
        // stack and the method from its flags.
        if (count <= 2 && arg(0).kind == EK::kString && (!window || window->kind == EK::kString)) {
            pushUrlRecord(arg(0).text, window ? window->text : std::string());
        } else {
            EmitExpr(arg(0), true);
            if (window) EmitExpr(*window, true);
            else m_w->PushString("");
            getUrl2(MethodFlags(count > 2 ? &arg(2) : nullptr));
        }
    } else if (name == "loadMovie" || name == "loadVariables") {
        if (count < 2 || count > 3) wrongCount("2 or 3");
        EmitExpr(arg(0), true);
        EmitExpr(arg(1), true);
        // The low two bits hold the method, 0x40 marks a clip as the target and 0x80 asks for
        // variables. loadVariables with "POST" thus gives 0xC0 | 2 = 0xC2.
        getUrl2(uint8_t((name == "loadMovie" ? 0x40 : 0xC0) | MethodFlags(count > 2 ? &arg(2) : nullptr)));
    } else if (name == "loadMovieNum" || name == "loadVariablesNum") {
        if (count < 2 || count > 3) wrongCount("2 or 3");
        bool variables = name == "loadVariablesNum";
        // Variables need a flag that the plain record lacks, so only a movie can take this path:
        // loadMovieNum("a.swf", 2) becomes a GetURL with the target "_level2".
        if (!variables && count == 2 && arg(0).kind == EK::kString && IsWholeNumber(arg(1))) {
            pushUrlRecord(arg(0).text, LevelName(arg(1).number));
        } else {
            EmitExpr(arg(0), true);
            pushLevel(arg(1));
            getUrl2(uint8_t((variables ? 0x80 : 0) | MethodFlags(count > 2 ? &arg(2) : nullptr)));
        }
    } else if (name == "unloadMovie") {
        if (count != 1) wrongCount("exactly 1");
        m_w->PushString("");
        EmitExpr(arg(0), true);
        getUrl2(0x40);
    } else if (name == "unloadMovieNum") {
        if (count != 1) wrongCount("exactly 1");
        if (IsWholeNumber(arg(0))) {
            pushUrlRecord("", LevelName(arg(0).number));
        } else {
            m_w->PushString("");
            pushLevel(arg(0));
            getUrl2(0);
        }
    } else if (name == "fscommand") {
        if (count < 1 || count > 2) wrongCount("1 or 2");
        VQAs2Expr* args = count > 1 ? &arg(1) : nullptr;
        // The command travels in the URL after "FSCommand:" and its argument in the target. With
        // literals the prefix is joined here, so fscommand("quit") stores "FSCommand:quit".
        if (arg(0).kind == EK::kString && (!args || args->kind == EK::kString)) {
            pushUrlRecord("FSCommand:" + arg(0).text, args ? args->text : std::string());
        } else {
            m_w->PushString("FSCommand:");
            EmitExpr(arg(0), true);
            Op(Op::kAdd2);
            if (args) EmitExpr(*args, true);
            else m_w->PushString("");
            getUrl2(0);
        }
    } else {
        return false;
    }
    // Matches the stack to what the caller asked for: trace used as a value gets undefined, and
    // random(5) as a bare statement has its number dropped.
    if (value && !result) m_w->PushUndefined();
    if (!value && result) Op(Op::kPop);
    return true;
}
