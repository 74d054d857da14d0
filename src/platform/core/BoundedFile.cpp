#include "platform/core/BoundedFile.h"

#include <filesystem>

BoundedFile CheckBoundedFile(const std::string& path, std::uintmax_t maxBytes) {
    BoundedFile file;
    std::error_code code;
    // A directory opens as a stream on Linux and only fails once read; a FIFO blocks.
    if (!std::filesystem::is_regular_file(path, code)) {
        file.fault = BoundedFile::Fault::NotRegularFile;
        file.reason = code ? code.message() : "";
        return file;
    }
    file.size = std::filesystem::file_size(path, code);
    if (code) {
        file.fault = BoundedFile::Fault::Unreadable;
        file.reason = code.message();
    } else if (file.size > maxBytes) {
        file.fault = BoundedFile::Fault::TooLarge;
    }
    return file;
}
