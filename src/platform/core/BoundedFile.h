// Reads a whole file from outside (scene data, sounds) only when it is a regular file of a
// bounded size, so that a directory, a FIFO, a device or a huge file is refused before reading.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

struct BoundedFile {
    enum class Fault { None, NotRegularFile, TooLarge, Unreadable };
    Fault fault = Fault::None;
    std::uintmax_t size = 0; // the file's size as measured, also when too large
    std::string reason;      // the system's words for the fault, when it gave any
};

// Whether `path` is a regular file of at most `maxBytes`, and its size.
BoundedFile CheckBoundedFile(const std::string& path, std::uintmax_t maxBytes);

// The whole file into `out` (a std::string or a vector of bytes) after CheckBoundedFile.
// A file that shrank since it was measured is read as far as it goes.
template <class Bytes>
BoundedFile ReadBoundedFile(const std::string& path, std::uintmax_t maxBytes, Bytes& out) {
    BoundedFile file = CheckBoundedFile(path, maxBytes);
    if (file.fault != BoundedFile::Fault::None) {
        return file;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        file.fault = BoundedFile::Fault::Unreadable;
        return file;
    }
    out.resize(static_cast<std::size_t>(file.size));
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(file.size));
    if (in.bad()) {
        file.fault = BoundedFile::Fault::Unreadable;
        return file;
    }
    out.resize(static_cast<std::size_t>(in.gcount()));
    return file;
}
