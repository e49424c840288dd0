/*
 * Builds the text and the names of the HTML page that shows a published SWF movie; nothing here
 * touches the disk. PageText turns the file name into a relative URL first and then escapes it
 * twice over, once for HTML attributes and once for script literals, and puts each form only where
 * it fits. The page carries the movie twice: a script call that writes an object or an embed
 * element to suit the browser, and a noscript block with the same settings as plain markup. A
 * setting changed in one of the two has to be changed in the other.
 */
#include "studio/document/publish/VQFlashPage.h"

#include <cstdio>

namespace {

// The Flash Player's ActiveX installer (the object's codebase) and its download page.
constexpr char kPlayerCodebase[] =
    "https://download.macromedia.com/pub/shockwave/cabs/flash/swflash.cab#version=8,0,0,0";
constexpr char kPlayerDownloadPage[] = "https://www.adobe.com/go/getflashplayer";
// Used in the noscript branch. The script's VQFLRunContent spells out the same class id for
// itself, so the two must be kept alike.
constexpr char kFlashClassId[] = "clsid:d27cdb6e-ae6d-11cf-96b8-444553540000";

// The detection script: finds the installed player's version and writes the object or
// embed element of the movie.
constexpr char kDetectionScript[] = R"JS(// Flash Player Run Content Code Detection
// Detect Client Browser type
var isIE = (navigator.appVersion.indexOf("MSIE") != -1) ? true : false;
var isWin = (navigator.appVersion.toLowerCase().indexOf("win") != -1) ? true : false;
var isOpera = (navigator.userAgent.indexOf("Opera") != -1) ? true : false;

function ControlVersion() {
    var attempts = [
        ["ShockwaveFlash.ShockwaveFlash.7", null],
        ["ShockwaveFlash.ShockwaveFlash.6", "WIN 6,0,21,0"],
        ["ShockwaveFlash.ShockwaveFlash.3", null],
        ["ShockwaveFlash.ShockwaveFlash.3", "WIN 3,0,18,0"],
        ["ShockwaveFlash.ShockwaveFlash", "WIN 2,0,0,11"]
    ];
    for (var i = 0; i < attempts.length; i++) {
        try {
            var control = new ActiveXObject(attempts[i][0]);
            if (attempts[i][1] == null) return control.GetVariable("$version");
            if (i == 1) {
                var version = attempts[i][1];
                try {
                    control.AllowScriptAccess = "always";
                    version = control.GetVariable("$version");
                } catch (e) {
                }
                return version;
            }
            return attempts[i][1];
        } catch (e) {
        }
    }
    return -1;
}

function VQGetSWFVer() {
    var flashVer = -1;
    if (navigator.plugins != null && navigator.plugins.length > 0) {
        if (navigator.plugins["Shockwave Flash 2.0"] || navigator.plugins["Shockwave Flash"]) {
            var swVer2 = navigator.plugins["Shockwave Flash 2.0"] ? " 2.0" : "";
            var flashDescription = navigator.plugins["Shockwave Flash" + swVer2].description;
            var descArray = flashDescription.split(" ");
            var tempArrayMajor = descArray[2].split(".");
            var versionMajor = tempArrayMajor[0];
            var versionMinor = tempArrayMajor[1];
            var versionRevision = descArray[3];
            if (versionRevision == "") versionRevision = descArray[4];
            if (versionRevision[0] == "d") {
                versionRevision = versionRevision.substring(1);
            } else if (versionRevision[0] == "r") {
                versionRevision = versionRevision.substring(1);
                if (versionRevision.indexOf("d") > 0)
                    versionRevision = versionRevision.substring(0, versionRevision.indexOf("d"));
            }
            flashVer = versionMajor + "." + versionMinor + "." + versionRevision;
        }
    } else if (navigator.userAgent.toLowerCase().indexOf("webtv/2.6") != -1) {
        flashVer = 4;
    } else if (navigator.userAgent.toLowerCase().indexOf("webtv/2.5") != -1) {
        flashVer = 3;
    } else if (navigator.userAgent.toLowerCase().indexOf("webtv") != -1) {
        flashVer = 2;
    } else if (isIE && isWin && !isOpera) {
        flashVer = ControlVersion();
    }
    return flashVer;
}

function VQDetectFlashVersion(reqMajorVer, reqMinorVer, reqRevision) {
    var versionStr = VQGetSWFVer();
    if (versionStr == -1) return false;
    if (versionStr == 0) return false;
    var versionArray;
    if (isIE && isWin && !isOpera) {
        var tempString = String(versionStr).split(" ")[1];
        versionArray = tempString.split(",");
    } else {
        versionArray = String(versionStr).split(".");
    }
    var versionMajor = parseFloat(versionArray[0]);
    var versionMinor = parseFloat(versionArray[1]);
    var versionRevision = parseFloat(versionArray[2]);
    if (versionMajor > parseFloat(reqMajorVer)) return true;
    if (versionMajor < parseFloat(reqMajorVer)) return false;
    if (versionMinor > parseFloat(reqMinorVer)) return true;
    if (versionMinor < parseFloat(reqMinorVer)) return false;
    return versionRevision >= parseFloat(reqRevision);
}

function VQAddExtension(src, ext) {
    var query = src.indexOf("?");
    if (query != -1) return src.substring(0, query) + ext + src.substring(query);
    return src + ext;
}

function VQQuoteAttribute(value) {
    return String(value).replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

function VQGenerateObj(objAttrs, params, embedAttrs) {
    var str = "";
    if (isIE && isWin && !isOpera) {
        str += "<object ";
        for (var i in objAttrs) str += i + "=\"" + VQQuoteAttribute(objAttrs[i]) + "\" ";
        str += ">";
        for (var i in params) str += "<param name=\"" + VQQuoteAttribute(i) + "\" value=\"" + VQQuoteAttribute(params[i]) + "\" /> ";
        str += "</object>";
    } else {
        str += "<embed ";
        for (var i in embedAttrs) str += i + "=\"" + VQQuoteAttribute(embedAttrs[i]) + "\" ";
        str += "> </embed>";
    }
    document.write(str);
}

function VQFLRunContent() {
    var ret = VQGetArguments(arguments, "", "movie", "clsid:d27cdb6e-ae6d-11cf-96b8-444553540000",
                             "application/x-shockwave-flash");
    VQGenerateObj(ret.objAttrs, ret.params, ret.embedAttrs);
}

function VQSWRunContent() {
    var ret = VQGetArguments(arguments, ".dcr", "src", "clsid:166B1BCA-3F9C-11CF-8075-444553540000", null);
    VQGenerateObj(ret.objAttrs, ret.params, ret.embedAttrs);
}

function VQListHolds(list, value) {
    for (var i = 0; i < list.length; i++)
        if (list[i] == value) return true;
    return false;
}

function VQGetArguments(args, ext, srcParamName, classid, mimeType) {
    var ret = new Object();
    ret.embedAttrs = new Object();
    ret.params = new Object();
    ret.objAttrs = new Object();
    var objectOnly = ["onafterupdate", "onbeforeupdate", "onblur", "oncellchange", "onclick", "ondblclick", "ondrag",
                      "ondragend", "ondragenter", "ondragleave", "ondragover", "ondrop", "onfinish", "onfocus",
                      "onhelp", "onmousedown", "onmouseup", "onmouseover", "onmousemove", "onmouseout",
                      "onkeypress", "onkeydown", "onkeyup", "onload", "onlosecapture", "onpropertychange",
                      "onreadystatechange", "onrowsdelete", "onrowenter", "onrowexit", "onrowsinserted", "onstart",
                      "onscroll", "onbeforeeditfocus", "onactivate", "onbeforedeactivate", "ondeactivate", "type",
                      "codebase", "id"];
    var both = ["width", "height", "align", "vspace", "hspace", "class", "title", "accesskey", "name", "tabindex"];
    for (var i = 0; i + 1 < args.length; i = i + 2) {
        var currArg = String(args[i]).toLowerCase();
        if (currArg == "classid") continue;
        if (currArg == "pluginspage") {
            ret.embedAttrs[args[i]] = args[i + 1];
        } else if (currArg == "src" || currArg == "movie") {
            args[i + 1] = VQAddExtension(args[i + 1], ext);
            ret.embedAttrs["src"] = args[i + 1];
            ret.params[srcParamName] = args[i + 1];
        } else if (VQListHolds(objectOnly, currArg)) {
            ret.objAttrs[args[i]] = args[i + 1];
        } else if (VQListHolds(both, currArg)) {
            ret.embedAttrs[args[i]] = ret.objAttrs[args[i]] = args[i + 1];
        } else {
            ret.embedAttrs[args[i]] = ret.params[args[i]] = args[i + 1];
        }
    }
    ret.objAttrs["classid"] = classid;
    if (mimeType) ret.embedAttrs["type"] = mimeType;
    return ret;
}
)JS";

// A path without a slash is already a file name and comes back whole; a path that ends in a slash
// gives an empty name.
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string VQFlashPage::PagePath(const std::string& swfPath) {
    const size_t slash = swfPath.rfind('/');
    // The folder keeps its closing slash, so the page's name can be appended directly; a bare file
    // name gives an empty folder and a page path that is relative as well.
    const std::string folder = slash == std::string::npos ? std::string() : swfPath.substr(0, slash + 1);
    // For example "/out/show.swf" gives "/out/show.html", while "/out/show.SWF" keeps its whole
    // name and gives "/out/show.SWF.html".
    return folder + TitleName(swfPath).ToUtf8() + ".html";
}

VQString VQFlashPage::TitleName(const std::string& swfPath) {
    std::string name = FileNameOf(swfPath);
    const size_t dot = name.rfind('.');
    // The comparison runs from the last dot to the end and minds the case, so just one exact
    // ".swf" is cut: "a.swf.swf" becomes "a.swf", and "show.swf.bak" stays as it is.
    if (dot != std::string::npos && name.compare(dot, std::string::npos, ".swf") == 0) name.resize(dot);
    return VQString::FromUtf8(name);
}

std::string VQFlashPage::ColorText(uint32_t rgba) {
    // Room for exactly the hash sign, six digits and the closing zero.
    char text[8];
    // Each mask keeps a component to two digits, which the buffer relies on. The lowest byte, the
    // alpha, is dropped: 0x336699FF gives "#336699".
    std::snprintf(text, sizeof text, "#%02x%02x%02x", unsigned(rgba >> 24) & 0xFF, unsigned(rgba >> 16) & 0xFF,
                  unsigned(rgba >> 8) & 0xFF);
    return text;
}

std::string VQFlashPage::EscapeHtml(const std::string& utf8) {
    std::string out;
    // Going byte by byte is enough for UTF-8, since the five characters are ASCII and no byte of a
    // multi-byte character can equal one of them. Everything is done in a single pass, so the
    // ampersand of an entity just written is not escaped again: "A&B" gives "A&amp;B".
    for (char c : utf8) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string VQFlashPage::EscapeScriptString(const std::string& utf8) {
    // Markup characters as escapes too, so that no value can end the script element or
    // open a comment in it; the line and paragraph separators end a literal in older
    // engines.
    const VQString text = VQString::FromUtf8(utf8);
    // The text is walked as UTF-16 units because the two separators are single units there, while
    // in UTF-8 each would be three bytes to match.
    VQString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        if (c == u'\\' || c == u'\'' || c == u'"' || c == u'<' || c == u'>' || c == u'&' || c < 0x20 ||
            c == 0x2028 || c == 0x2029) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(c));
            out += VQString::FromUtf8(escape);
        } else {
            // Other characters pass unchanged, including both halves of a surrogate pair, which
            // stay next to each other in their order.
            out += c;
        }
    }
    return out.ToUtf8();
}

std::string VQFlashPage::RelativeUrl(const std::string& fileNameUtf8) {
    // The leading "./" also keeps a name with a colon, such as "a:b.swf", from being read as a URL
    // with the scheme "a".
    std::string out = "./";
    for (char c : fileNameUtf8) {
        // The percent sign must be encoded too, or a name that really contains "%23" would be
        // decoded to another name. One pass over the source keeps the new percent signs from being
        // encoded again: "50%#1.swf" gives "./50%25%231.swf".
        if (c == '%') out += "%25";
        else if (c == '#') out += "%23";
        else if (c == '?') out += "%3F";
        else out += c;
    }
    return out;
}

// The title and the movie's file name come in raw and are escaped here, so a caller must not
// escape them beforehand.
std::string VQFlashPage::PageText(const VQString& movieFile, const VQString& title, uint32_t rgba) {
    // Made of a hash sign and hex digits alone, so it goes into markup and script without
    // escaping.
    const std::string color = ColorText(rgba);
    const std::string titleHtml = EscapeHtml(title.ToUtf8());
    const std::string titleScript = EscapeScriptString(title.ToUtf8());
    // Percent-encoding has to come before the escaping. The other way round, the '#' in an entity
    // such as "&#39;" would itself be encoded and the entity broken.
    const std::string url = RelativeUrl(movieFile.ToUtf8());
    const std::string urlHtml = EscapeHtml(url);
    const std::string urlScript = EscapeScriptString(url);
    const std::string codebase = EscapeHtml(kPlayerCodebase);
    const std::string download = EscapeHtml(kPlayerDownloadPage);
    std::string page;
    auto line = [&page](const std::string& text) { page += text + "\r\n"; };
    // Writes one name and its value as two neighbouring arguments of the script call, such as
    // 'width', '100%', and expects the value to be escaped for a script literal already.
    // VQGetArguments reads the arguments two by two, so a lone one would shift all that follow.
    auto pair = [&](const char* name, const std::string& scriptValue, bool last = false) {
        line(std::string("    '") + name + "', '" + scriptValue + (last ? "'" : "',"));
    };
    line("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">");
    line("<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">");
    line("<head>");
    line("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />");
    line("<title>" + titleHtml + "</title>");
    line("</head>");
    // The page takes the movie's background colour, so the area around the movie does not stand
    // out from it.
    line("<body bgcolor=\"" + color + "\">");
    line("<!--url's used in the movie-->");
    line("<!--text used in the movie-->");
    line("<!-- saved from url=(0013)about:internet -->");
    // The detection script is copied into this element unescaped, so its text must never contain
    // the tag that closes a script element.
    line("<script language=\"javascript\" type=\"text/javascript\">");
    line("");
    // The script's lines end in CR LF like the page's.
    for (const char* c = kDetectionScript; *c; ++c) {
        if (*c == '\n') page += '\r';
        page += *c;
    }
    // This call runs while the page loads and writes the element at this very place through
    // document.write. VQGetArguments sorts the pairs by name into object attributes, params and
    // embed attributes, and names it does not list go to the params and the embed element both.
    line("VQFLRunContent(");
    // Reaches just the object element; pluginspage below is its counterpart for the embed element.
    pair("codebase", EscapeScriptString(kPlayerCodebase));
    pair("width", "100%");
    pair("height", "100%");
    // Both "src" here and "movie" below set the embed element's src and the object's movie param,
    // and the later pair wins, so they must carry the same URL. VQFLRunContent passes an empty
    // extension, which leaves the file name as it was written.
    pair("src", urlScript);
    pair("base", "./");
    pair("quality", "best");
    pair("pluginspage", EscapeScriptString(kPlayerDownloadPage));
    pair("align", "middle");
    pair("play", "true");
    pair("loop", "true");
    pair("scale", "showall");
    pair("wmode", "window");
    pair("devicefont", "false");
    // The id goes to the object element alone, while the name below goes to both elements; they
    // share the title, so a script can find the movie by the same name either way.
    pair("id", titleScript);
    pair("bgcolor", color);
    pair("name", titleScript);
    pair("menu", "true");
    pair("allowFullScreen", "true");
    pair("allowScriptAccess", "sameDomain");
    pair("movie", urlScript);
    // The last pair leaves out the closing comma, since older script engines reject one before the
    // bracket. A pair added after this one has to take over the flag.
    pair("salign", "", true);
    line("); //end AC code");
    line("</script>");
    // From here on the values are markup, so the HTML forms of the title and the URL are used
    // instead of the script forms.
    line("<noscript>");
    line(std::string("<object classid=\"") + kFlashClassId + "\" codebase=\"" + codebase +
         "\" width=\"100%\" height=\"100%\" id=\"" + titleHtml + "\" align=\"middle\">");
    line("<param name=\"allowScriptAccess\" value=\"sameDomain\" />");
    line("<param name=\"allowFullScreen\" value=\"true\" />");
    line("<param name=\"movie\" value=\"" + urlHtml + "\" />");
    line("<param name=\"base\" value=\"./\" />");
    line("<param name=\"play\" value=\"true\" />");
    line("<param name=\"quality\" value=\"best\" />");
    line("<param name=\"scale\" value=\"showall\" />");
    line("<param name=\"bgcolor\" value=\"" + color + "\" />");
    // Nested in the object as its fallback, for browsers that do not handle the object element;
    // its values repeat the params above.
    line("<embed src=\"" + urlHtml + "\" base=\"./\" play=\"true\" quality=\"best\" scale=\"showall\" bgcolor=\"" +
         color + "\" width=\"100%\" height=\"100%\" name=\"" + titleHtml +
         "\" align=\"middle\" allowScriptAccess=\"sameDomain\" allowFullScreen=\"true\" "
         "type=\"application/x-shockwave-flash\" pluginspage=\"" + download + "\" />");
    line("</object>");
    line("</noscript>");
    line("</body>");
    line("</html>");
    return page;
}
