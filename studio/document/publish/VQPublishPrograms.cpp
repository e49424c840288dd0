#include "studio/document/publish/VQPublishPrograms.h"

#include <unistd.h>

std::string VQPublishPrograms::Beside(const char* programName) {
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    if (n <= 0 || size_t(n) >= self.size()) return {};
    self.resize(size_t(n));
    const size_t slash = self.rfind('/');
    if (slash == std::string::npos) return {};
    return self.substr(0, slash + 1) + programName;
}
