// The registered functions that write and extend an actor's ActionScript class file.
#include <cstring>

#include "foundation/text/VQStringTable.h"
#include "plugin/app/VQCorvantidePluginApp.h"
#include "plugin/classfile/VQActionScriptNames.h"
#include "plugin/classfile/VQClassFileLines.h"
#include "plugin/host/VQPluginFunctions.h"
#include "resources/plugin/VQPluginResources.h"

namespace {

// Each marker has to occur on two lines of the class file, and new lines go in just above the
// second. The class template and these strings must agree, or the insertions are refused.
constexpr const char16_t* kVariables = u"// VQC_VARIABLES";
constexpr const char16_t* kInitVariables = u"// VQC_INIT_VARIABLES";
constexpr const char16_t* kCallPropertyMethods = u"// VQC_CALL_PROPERTY_METHODS";
constexpr const char16_t* kPropertyMethods = u"// VQC_PROPERTY_METHODS";

const VQHostTable& ClassFileHost() { return VQCorvantidePluginApp::Get().GetHostTable(); }

std::string NativePath(void* context, VQHostValue value) { return ClassFileHost().ToString(context, value).ToUtf8(); }

// The arguments of both container functions.
struct ContainerArguments {
    std::string path;
    VQString member;  // N
    VQString parent;  // R, given with a trailing dot
    bool doNotSave = false;
};

// Reads argv[0] to argv[4] without a count check, so the caller must have made sure of five
// arguments. Nothing is validated here; AddContainer checks the names before it uses them.
ContainerArguments ReadContainerArguments(void* context, VQHostValue* argv) {
    ContainerArguments arguments;
    arguments.path = NativePath(context, argv[0]);
    arguments.member = ClassFileHost().ToString(context, argv[1]);
    // The third argument is converted and not used.
    (void)ClassFileHost().ToString(context, argv[2]);
    arguments.parent = ClassFileHost().ToString(context, argv[3]);
    ClassFileHost().ToBoolean(context, argv[4], arguments.doNotSave);
    return arguments;
}

// The clip declared in the variables block: "m" + N without a parent, else the parent
// path up to its first ".".
VQString HolderName(const ContainerArguments& arguments) {
    // The parent may be a longer path, but the class declares just its outermost clip:
    // "mHolder.mInner." gives mHolder. With no parent and the member Logo the result is mLogo.
    if (arguments.parent.IsEmpty()) return u"m" + arguments.member;
    std::u16string_view parent = arguments.parent.View();
    return VQString(parent.substr(0, parent.find(u'.')));
}

int32_t Finish(VQClassFileLines& lines, const ContainerArguments& arguments, bool ok, VQHostValue* result) {
    // With doNotSave set, the insertions stay in memory and the file is untouched, so the call
    // tells whether they would be accepted. Otherwise the lines are saved even if some insertion
    // was refused, which keeps those that did succeed.
    if (!arguments.doNotSave) lines.SaveToFile(arguments.path);
    *result = VQHostTable::Boolean(ok);
    return 1;
}

}  // namespace

int32_t VQCreateActorClass(void* context, VQHostValue, int32_t argc, VQHostValue* argv, VQHostValue* result) {
    // Returning 0 leaves result unset. Once the argument count is right the function returns 1 and
    // reports failure through a false result instead.
    if (argc < 2) return 0;
    const std::string path = NativePath(context, argv[0]);
    const VQString className = ClassFileHost().ToString(context, argv[1]);
    // The name is pasted into the template as code, so it is checked before anything is written.
    if (!VQIsActionScriptClassPath(className.View())) {
        *result = VQ_HOST_FALSE;
        return 1;
    }
    // The lookup below needs the plug-in's resources registered.
    VQPluginResources::Register();
    const VQResourceData* resource = VQFindResource(VQPluginResources::kActorClassTemplateId, VQPluginResources::kType);
    if (!resource) {
        *result = VQ_HOST_FALSE;
        return 1;
    }
    VQClassFileLines lines;
    lines.ParseText(resource->data, resource->size);
    // Runs over the parsed lines, so a placeholder is replaced wherever it stands, even several
    // times in one line.
    lines.ReplaceAll(u"##class_name##", className);
    *result = VQHostTable::Boolean(lines.SaveToFile(path));
    return 1;
}

namespace {

// Adds what one kind of container has beyond the two declarations; false when a counted
// insertion was refused.
using ContainerLines = bool (*)(VQClassFileLines& lines, const char16_t* n, const VQString& p);

// The container functions: the arguments, the class file, the holder and content
// declarations, the kind's own lines, and the save. pathFormat makes P from R and N.
int32_t AddContainer(void* context, int32_t argc, VQHostValue* argv, VQHostValue* result, const char16_t* pathFormat,
                     ContainerLines addOwnLines) {
    if (argc < 5) return 0;
    const ContainerArguments arguments = ReadContainerArguments(context, argv);
    VQClassFileLines lines;
    // The names are checked before the file is opened, since both become part of ActionScript
    // statements. A refusal here leaves the class file as it was.
    if (!VQIsActionScriptIdentifier(arguments.member.View()) || !VQIsActionScriptParentPath(arguments.parent.View()) ||
        !lines.LoadFromFile(arguments.path)) {
        *result = VQ_HOST_FALSE;
        return 1;
    }
    const char16_t* n = arguments.member.c_str();
    // Both formats receive three values. The media format uses the first two: "mHolder." and Logo
    // give mHolder.mLogo. The text format also uses the third and gives mHolder.mLogo.mLogo, the
    // text field inside the clip.
    const VQString p = VQString::Formatted(pathFormat, arguments.parent.c_str(), n, n);
    // The duplicate test is on, so a holder that the block already declares is refused and turns
    // the result false. Using &= instead of && lets the remaining insertions run all the same.
    bool ok = lines.InsertAfterMarker(
        kVariables, VQString::Formatted(u"\tvar %s:MovieClip;", HolderName(arguments).c_str()), false);
    ok &= lines.InsertAfterMarker(kVariables, VQString::Formatted(u"\tvar m%sContent:String;", n), false);
    ok &= addOwnLines(lines, n, p);
    return Finish(lines, arguments, ok, result);
}

// Adds a default value, a call and a method for a media container. Here p is the path of the
// holder clip, and the generated method reaches the movie through the mContainer inside it.
bool AddMediaLines(VQClassFileLines& lines, const char16_t* n, const VQString& p) {
    bool ok = lines.InsertAfterMarker(kInitVariables,
                                      VQString::Formatted(u"\t\tthis.m%sContent = \"VQExampleMedia\";", n), false);
    ok &= lines.InsertAfterMarker(kCallPropertyMethods,
                                  VQString::Formatted(u"\t\tthis.Set%sProperties ( aVariables );", n), false);
    // The duplicate test looks at the block's first line, the function header. A method of that
    // name which the author has since edited is therefore left alone, whatever its body holds. The
    // generated body sets the default content first, lets aVariables override it, then removes the
    // old movie and attaches the new one. The values after the format must keep the order of its
    // placeholders, where n and p alternate towards the end.
    ok &= lines.InsertBlock(
        kPropertyMethods,
        VQString::Formatted(
            u"\tfunction Set%sProperties ( aVariables:Object )\r\n\t{\r\n\t\tthis.m%sContent = \"VQExampleMedia\";\r\n"
            u"\t\tif ( (aVariables != undefined) && (aVariables.m%sContent != undefined) )\r\n"
            u"\t\t\tthis.m%sContent = aVariables.m%sContent;\r\n"
            u"\t\tthis.%s.mContainer.m%sContent.removeMovieClip ( );\r\n"
            u"\t\tthis.%s.mContainer.attachMovie ( this.m%sContent, \"m%sContent\", 1 );\r\n\t}\r\n",
            n, n, n, n, n, p.c_str(), n, p.c_str(), n, n),
        true);
    return ok;
}

// Does the same for a text container, except that p is the path of the text field itself, so the
// generated code can set autoSize and text on it directly.
bool AddTextLines(VQClassFileLines& lines, const char16_t* n, const VQString& p) {
    bool ok = lines.InsertAfterMarker(kInitVariables,
                                      VQString::Formatted(u"\t\tthis.m%sContent = \"Default Text\";", n), false);
    // Two containers may share the autoSize line's text field: its refusal does not count.
    lines.InsertAfterMarker(kInitVariables, VQString::Formatted(u"\t\tthis.%s.autoSize = \"center\";", p.c_str()),
                            false);
    ok &= lines.InsertAfterMarker(
        kCallPropertyMethods, VQString::Formatted(u"\t\tthis.Set%sProperties ( this.mSequenceActionVariables );", n),
        false);
    // The generated method uses the variable named m plus N when aVariables has it, and otherwise
    // falls back to the default stored in the matching Content member. As with media, the header
    // line alone decides whether the block is a duplicate.
    ok &= lines.InsertBlock(
        kPropertyMethods,
        VQString::Formatted(
            u"\tfunction Set%sProperties ( aVariables:Object )\r\n\t{\r\n"
            u"\t\t// This call should be made whenever you (the designer) wishes to change\r\n"
            u"\t\t// the text set for the %s text container.\r\n"
            u"\t\tif ( (aVariables != undefined) && (aVariables != null) && (aVariables.m%s != undefined) )\r\n"
            u"\t\t\tthis.VQSetTextProperties ( this.%s, aVariables.m%s );\r\n\t\telse\r\n"
            u"\t\t\tthis.%s.text = this.m%sContent;\r\n\t}\r\n",
            n, n, n, p.c_str(), n, p.c_str(), n),
        true);
    return ok;
}

}  // namespace

int32_t VQCreateMediaContainer(void* context, VQHostValue, int32_t argc, VQHostValue* argv, VQHostValue* result) {
    return AddContainer(context, argc, argv, result, u"%sm%s", &AddMediaLines);
}

int32_t VQCreateTextContainer(void* context, VQHostValue, int32_t argc, VQHostValue* argv, VQHostValue* result) {
    return AddContainer(context, argc, argv, result, u"%sm%s.m%s", &AddTextLines);
}
