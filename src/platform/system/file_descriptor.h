#pragma once

#include <unistd.h>

#include <utility>

/// Owns an open file descriptor.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor = -1) : descriptor{descriptor} {}
    FileDescriptor(FileDescriptor&& other) noexcept : descriptor{std::exchange(other.descriptor, -1)} {}
    ~FileDescriptor() { close(); }

    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        std::swap(descriptor, other.descriptor);
        return *this;
    }

    explicit operator bool() const { return descriptor >= 0; }
    int get() const { return descriptor; }

    /// Hands the descriptor over to another owner.
    int release() { return std::exchange(descriptor, -1); }

    /// Some file systems report a failed write only here.
    bool close() { return descriptor < 0 || ::close(std::exchange(descriptor, -1)) == 0; }

private:
    int descriptor;
};
