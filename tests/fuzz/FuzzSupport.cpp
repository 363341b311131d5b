/*
 * Ends the process on a broken rule, cuts an input by shrinking one view from its front, and keeps
 * a single temporary folder for the files written.
 */
#include "FuzzSupport.h"

#include "support/TestFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

void FuzzCheck(bool holds, std::string_view rule) {
    if (holds)
        return;
    // A string_view need not end in a NUL, so the length goes along as the int that "%.*s" takes.
    std::fprintf(stderr, "Broken rule: %.*s\n", static_cast<int>(rule.size()), rule.data());
    std::abort();
}

std::uint8_t TFuzzInput::Byte() {
    if (rest_.empty())
        return 0;
    const auto byte = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return byte;
}

std::string_view TFuzzInput::Field() {
    const std::size_t length = std::min<std::size_t>(Byte(), rest_.size());
    const std::string_view field = rest_.substr(0, length);
    rest_.remove_prefix(length);
    return field;
}

namespace {

const TTempDir& Folder() {
    // Built on the first call, so a process that writes no file makes no folder.
    static const TTempDir folder;
    return folder;
}

} // namespace

const std::string& FuzzFolder() {
    static const std::string path = Folder().Path().string();
    return path;
}

std::string WriteFuzzFile(const std::string& name, std::string_view content) {
    return Folder().Write(name, content);
}
