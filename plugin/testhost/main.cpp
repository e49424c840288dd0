// vqplugin-host: loads the plug-in library as its host would and calls its functions.
//   vqplugin-host LIBRARY                      lists the registrations
//   vqplugin-host LIBRARY NAME [ARG...]        calls NAME; ARG is s:TEXT, i:NUMBER,
//                                              b:0 or b:1, or f:PATH (the file's bytes)
//   ... NAME [ARG...] -- NAME [ARG...]         calls one after the other, as a script
//                                              of the host does
// Prints what each function returned and its result; a byte-string result is written to
// the file named by the environment variable VQPLUGIN_HOST_OUT when it is set.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "plugin/testhost/VQPluginTestHost.h"

namespace {

std::u16string Widen(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t code = c;
        size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) code = c & (0x3F >> extra);
        for (size_t k = 1; k <= extra && i + k < utf8.size(); ++k) code = code << 6 | (utf8[i + k] & 0x3F);
        i += extra + 1;
        if (code >= 0x10000) {
            out.push_back(char16_t(0xD800 + ((code - 0x10000) >> 10)));
            out.push_back(char16_t(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
    }
    return out;
}

std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out.push_back(c < 0x80 ? char(c) : '?');
    return out;
}

// Calls one function; 0, or the program's status when it could not be called.
int CallOne(VQPluginTestHost& host, const char* name, char** args, int count) {
    std::vector<VQHostValue> arguments;
    for (int i = 0; i < count; ++i) {
        std::string arg = args[i];
        std::string value = arg.size() > 2 ? arg.substr(2) : std::string();
        if (arg.rfind("s:", 0) == 0) {
            arguments.push_back(host.String(Widen(value)));
        } else if (arg.rfind("i:", 0) == 0) {
            arguments.push_back(VQPluginTestHost::Integer(int32_t(std::strtol(value.c_str(), nullptr, 10))));
        } else if (arg.rfind("b:", 0) == 0) {
            arguments.push_back(VQPluginTestHost::Boolean(value == "1"));
        } else if (arg.rfind("f:", 0) == 0) {
            std::ifstream in(value, std::ios::binary);
            arguments.push_back(host.Bytes(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})));
        } else {
            std::fprintf(stderr, "vqplugin-host: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    VQPluginTestHost::Call call = host.Invoke(Widen(name), arguments);
    if (call.returned < 0) {
        std::fprintf(stderr, "vqplugin-host: %s is not registered\n", name);
        return 1;
    }
    std::printf("returned %d\n", call.returned);
    std::u16string text;
    std::vector<uint8_t> bytes;
    int32_t number = 0;
    if (call.result == VQ_HOST_TRUE || call.result == VQ_HOST_FALSE) {
        std::printf("result %s\n", call.result == VQ_HOST_TRUE ? "true" : "false");
    } else if (host.AsString(call.result, text)) {
        std::printf("result \"%s\"\n", Narrow(text).c_str());
    } else if (host.AsBytes(call.result, bytes)) {
        std::printf("result %zu bytes\n", bytes.size());
        if (const char* out = std::getenv("VQPLUGIN_HOST_OUT"))
            std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    } else if (call.result != VQPluginTestHost::kUnwritten && VQPluginTestHost::AsInteger(call.result, number)) {
        std::printf("result %d\n", number);
    } else {
        std::printf("result not written\n");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vqplugin-host LIBRARY [NAME [s:TEXT|i:NUMBER|b:0|b:1|f:PATH]...]\n");
        return 2;
    }
    VQPluginTestHost host;
    std::string error;
    if (!host.Load(argv[1], error)) {
        std::fprintf(stderr, "vqplugin-host: %s\n", error.c_str());
        return 1;
    }
    host.Init();
    if (argc == 2) {
        for (const auto& entry : host.GetRegistrations())
            std::printf("%s %u\n", Narrow(entry.name).c_str(), entry.argumentCount);
        return 0;
    }
    for (int first = 2; first < argc;) {
        int end = first;
        while (end < argc && std::string(argv[end]) != "--") ++end;
        const int status = CallOne(host, argv[first], argv + first + 1, end - first - 1);
        if (status != 0) return status;
        first = end + 1;
    }
    return 0;
}
