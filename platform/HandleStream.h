// A stream over a file descriptor the caller opened itself (with openat, O_NOFOLLOW and the like, which a
// path-based stream cannot express). The stream owns the descriptor and closes it.
#pragma once
#include <string>

#include "platform/Stream.h"

namespace sorvel {

class THandleStream final : public TStream {
public:
    // Takes ownership of fd; name is used in error messages only.
    THandleStream(int fd, std::string name);
    ~THandleStream() override;
    THandleStream(THandleStream&& other) noexcept;

    size_t Read(void* buffer, size_t n) override;
    // A full disk shows as a short write.
    size_t Write(const void* buffer, size_t n) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override;
    void SetSize(int64_t size) override;
    void Flush() override;  // fsync

    int Handle() const { return m_fd; }
    // Closes the descriptor now; throws EStreamError when the close reports a write failure.
    void Close();

private:
    int m_fd;
    std::string m_name;
};

}  // namespace sorvel
