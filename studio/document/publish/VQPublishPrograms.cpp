/*
 * Finds a program in the running program's own folder and checks, before a publish starts, that it
 * can be copied.
 */
#include "studio/document/publish/VQPublishPrograms.h"

#include <unistd.h>

#include <cerrno>

#include "platform/resources/VQAppendedResources.h"
#include "studio/document/publish/VQPublishImage.h"

std::string VQPublishPrograms::Beside(const char* programName) {
    std::string self(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
    // readlink cuts a long path without an error, so a result that fills the buffer is treated as
    // failure. Failures give an empty path.
    if (n <= 0 || size_t(n) >= self.size()) return {};
    self.resize(size_t(n));
    const size_t slash = self.rfind('/');
    if (slash == std::string::npos) return {};
    return self.substr(0, slash + 1) + programName;
}

bool VQPublishPrograms::CanCopy(const char* title, const std::string& path, VQPublishFailure* failure) {
    VQAppendedResources program;
    const VQAppendedResources::Status status = program.OpenFile(path);
    // A program with nothing appended yet is as usable as one with intact resources.
    if (status == VQAppendedResources::Status::ok || status == VQAppendedResources::Status::none) return true;
    // Taken at once, before a later call can overwrite errno.
    const int err = errno;
    const char* why = "cannot be read";
    if (status == VQAppendedResources::Status::damaged) why = "is damaged: what is appended to it does not fit it";
    else if (err == ENOENT || err == ENOTDIR) why = "does not exist";
    else if (err == EACCES || err == EPERM) why = "cannot be read: access to it is denied";
    if (failure) {
        failure->reason = VQString::FromUtf8(std::string("The ") + title + " program " + path + " " + why + ".");
        failure->file = VQFileException();
    }
    return false;
}
