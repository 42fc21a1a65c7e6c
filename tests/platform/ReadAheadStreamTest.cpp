#include "platform/ReadAheadStream.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// A stream that counts the reads that reach it and moves its own position between them, as another reader of
// the same archive would.
class TCountingStream final : public TStream {
public:
    explicit TCountingStream(std::vector<uint8_t> bytes) : m_inner(), m_bytes(std::move(bytes)) {
        m_inner.WriteBuffer(m_bytes.data(), m_bytes.size());
    }
    size_t Read(void* buffer, size_t n) override {
        ++Reads;
        return m_inner.Read(buffer, n);
    }
    size_t Write(const void* buffer, size_t n) override { return m_inner.Write(buffer, n); }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override { return m_inner.Seek(offset, origin); }
    int64_t Size() override { return m_inner.Size(); }
    void SetSize(int64_t size) override { m_inner.SetSize(size); }
    int Reads = 0;

private:
    TMemoryStream m_inner;
    std::vector<uint8_t> m_bytes;
};

std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> bytes(n);
    uint32_t x = 12345;
    for (uint8_t& b : bytes) b = uint8_t((x = x * 1103515245u + 12345u) >> 24);
    return bytes;
}

struct TStep {
    const char* Label;
    int64_t Offset;  // where the read starts (negative: from the end)
    size_t Size;
};

}  // namespace

// Every read gives exactly the bytes of the stream below, wherever it starts and however large it is, while the
// stream below is moved elsewhere between the reads.
TEST(ReadAheadStream, ReadsWhatTheStreamHoldsWhereverItsPositionWasLeft) {
    constexpr size_t kPiece = TReadAheadStream::kPiece;
    const std::vector<uint8_t> bytes = Pattern(3 * kPiece + 1000);
    TCountingStream inner(bytes);
    TReadAheadStream ahead;
    ahead.Attach(inner);
    const std::vector<TStep> steps = {
        {"a header at the start", 0, 30},
        {"the bytes after it", 30, 4000},
        {"further on in the same piece", 9000, 100},
        {"back before the piece", 10, 20},
        {"across the end of a piece", int64_t(kPiece) - 10, 40},
        {"larger than a piece", 100, kPiece + 77},
        {"exactly a piece", int64_t(kPiece), kPiece},
        {"up to the end", -50, 50},
        {"past the end", -20, 100},
        {"at the end", 0x7FFF, 0},
    };
    for (const TStep& step : steps) {
        const int64_t offset = step.Offset < 0 ? int64_t(bytes.size()) + step.Offset : step.Offset;
        inner.SetPosition(int64_t(bytes.size()) / 3);  // someone else read meanwhile
        ahead.SetPosition(offset);
        std::vector<uint8_t> got(step.Size);
        const size_t n = ahead.Read(got.data(), got.size());
        const size_t want = size_t(std::min<int64_t>(int64_t(step.Size), std::max<int64_t>(0, int64_t(bytes.size()) - offset)));
        ASSERT_EQ(n, want) << step.Label;
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + long(n), bytes.begin() + offset)) << step.Label;
        EXPECT_EQ(ahead.Position(), offset + int64_t(n)) << step.Label;
    }
}

// Small records one after the other cost one read of the stream below per piece, not one each.
TEST(ReadAheadStream, SmallRecordsInARowAreReadInPieces) {
    const std::vector<uint8_t> bytes = Pattern(TReadAheadStream::kPiece * 2);
    TCountingStream inner(bytes);
    TReadAheadStream ahead;
    ahead.Attach(inner);
    uint8_t record[30];
    for (size_t at = 0; at + sizeof record <= bytes.size(); at += 1000) {
        ahead.SetPosition(int64_t(at));
        ahead.ReadBuffer(record, sizeof record);
        ASSERT_EQ(record[0], bytes[at]);
    }
    EXPECT_LE(inner.Reads, 3);
}

// Another stream, or a forgotten piece, is read afresh: nothing of the first stream's bytes is served.
TEST(ReadAheadStream, AnotherStreamIsReadAfresh) {
    TCountingStream first(std::vector<uint8_t>(1000, 1)), second(std::vector<uint8_t>(1000, 2));
    TReadAheadStream ahead;
    uint8_t b = 0;
    ahead.Attach(first);
    ahead.ReadBuffer(&b, 1);
    EXPECT_EQ(b, 1);
    ahead.Attach(second);
    ahead.SetPosition(0);
    ahead.ReadBuffer(&b, 1);
    EXPECT_EQ(b, 2);
    const int reads = second.Reads;
    ahead.Forget();
    ahead.Attach(second);
    ahead.SetPosition(5);
    ahead.ReadBuffer(&b, 1);
    EXPECT_EQ(second.Reads, reads + 1);
    EXPECT_EQ(ahead.Write(&b, 1), 0u);
    EXPECT_THROW(ahead.SetSize(0), EStreamError);
}
