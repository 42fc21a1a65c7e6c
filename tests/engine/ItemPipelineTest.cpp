// The block pipeline: with worker threads, item data, events and partial results are those of the
// one-thread path.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "coding/Compression.h"
#include "coding/Encryption.h"
#include "engine/ItemData.h"
#include "platform/ByteOrder.h"

using namespace sorvel;

namespace {

constexpr int kNone = -1;  // no password

// Words in random order: compressible like text, every block different.
std::vector<uint8_t> Sample(size_t n, uint32_t seed = 3) {
    static const char* const words[] = {"pipeline ", "block ", "in ", "order ", "worker ", "frame ", "the ",
                                        "archive ", "item ", "of ", "data\n", "written ", "read ", "password "};
    std::vector<uint8_t> v;
    v.reserve(n + 16);
    std::mt19937 rng(seed);
    while (v.size() < n) {
        const char* w = words[rng() % std::size(words)];
        v.insert(v.end(), w, w + std::strlen(w));
    }
    v.resize(n);
    return v;
}

// A source that claims more bytes than it gives: the read of block `shortAt` falls short.
class TShortSource final : public TStream {
public:
    TShortSource(std::vector<uint8_t> bytes, int64_t claimed) : m_bytes(std::move(bytes)), m_claimed(claimed) {}
    size_t Read(void* buffer, size_t n) override {
        const size_t k = std::min(n, m_bytes.size() - size_t(m_pos));
        std::memcpy(buffer, m_bytes.data() + m_pos, k);
        m_pos += int64_t(k);
        return k;
    }
    size_t Write(const void*, size_t) override { return 0; }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        m_pos = origin == TSeekOrigin::soBeginning ? offset : m_pos + offset;
        return m_pos;
    }
    int64_t Size() override { return m_claimed; }
    void SetSize(int64_t) override {}

private:
    std::vector<uint8_t> m_bytes;
    int64_t m_claimed;
    int64_t m_pos = 0;
};

struct TWritten {
    std::vector<uint8_t> Bytes;
    TItemWriteResult Result;
    std::vector<std::pair<double, double>> Events;
};

// cancelAt: the event (counted from 1) that cancels; 0 = none.
TWritten Write(TStream& source, const TItemCoding& coding, unsigned threads, int cancelAt = 0) {
    TWritten w;
    TMemoryStream dest;
    TItemDataEvents events;
    events.BeforeBlock = [&](double done, double total) {
        w.Events.emplace_back(done, total);
        return int(w.Events.size()) != cancelAt;
    };
    w.Result = WriteItemData(source, dest, coding, events, threads);
    w.Bytes = dest.Data();
    return w;
}

TWritten Write(const std::vector<uint8_t>& plain, const TItemCoding& coding, unsigned threads, int cancelAt = 0) {
    TMemoryStream source;
    if (!plain.empty()) source.WriteBuffer(plain.data(), plain.size());
    return Write(source, coding, threads, cancelAt);
}

// The password check block and its CRC are drawn at random for every item; everything else must match.
std::vector<uint8_t> WithoutCheckBlock(std::vector<uint8_t> itemData) {
    if (itemData.size() >= 44) std::fill(itemData.begin() + 24, itemData.begin() + 44, uint8_t(0));
    return itemData;
}

struct TRead {
    TItemReadResult Result;
    std::vector<uint8_t> Plain;
    std::vector<std::pair<double, double>> Events;
};

TRead Read(const std::vector<uint8_t>& itemData, uint64_t plainSize, const std::string& password, unsigned threads,
           int cancelAt = 0) {
    TRead r;
    size_t at = 0;
    TStoredReader reader = [&](void* buffer, size_t n) {
        if (itemData.size() - at < n) return false;
        std::memcpy(buffer, itemData.data() + at, n);
        at += n;
        return true;
    };
    TItemDataEvents events;
    events.BeforeBlock = [&](double done, double total) {
        r.Events.emplace_back(done, total);
        return int(r.Events.size()) != cancelAt;
    };
    TMemoryStream out;
    std::string pw = password;
    r.Result = ReadNativeItemData(reader, itemData.size(), plainSize, pw, out, events, threads);
    r.Plain = out.Data();
    return r;
}

std::string Describe(const TItemCoding& c) {
    return "algorithm " + std::to_string(c.Algorithm) + " mode " + std::to_string(c.Mode) +
           (c.Password.empty() ? std::string(" clear") : " crypto " + std::to_string(c.Crypto));
}

}  // namespace

TEST(ItemPipeline, ThreadsResolveToCoresOrTheGivenCount) {
    EXPECT_GE(ResolveThreads(0), 1u);
    EXPECT_EQ(ResolveThreads(1), 1u);
    EXPECT_EQ(ResolveThreads(5), 5u);
}

// Every method and every crypto code: the bytes written with workers are those of one thread, and either
// path reads either result back.
TEST(ItemPipeline, SameItemDataForEveryMethodAndCryptoCode) {
    struct Case { uint8_t algorithm, mode; int crypto; };
    std::vector<Case> cases;
    for (uint8_t mode : {0, 1, 6, 9}) cases.push_back({caZLIB, mode, kNone});  // the three block sizes and store
    for (uint8_t mode : {1, 9}) cases.push_back({caBZIP, mode, kNone});
    cases.push_back({caPPM, 1, kNone});
    for (int crypto = caRijndael_128; crypto <= caSquare; ++crypto) cases.push_back({caZLIB, 1, crypto});
    for (int crypto : {caRijndael_256, caBlowfish}) cases.push_back({caZLIB, 0, crypto});  // encrypted where read
    cases.push_back({caBZIP, 1, caRijndael_256});
    for (const Case& c : cases) {
        const TItemCoding coding{c.algorithm, c.mode, uint8_t(c.crypto < 0 ? 0 : c.crypto),
                                 c.crypto < 0 ? "" : "pipeline pw"};
        SCOPED_TRACE(Describe(coding));
        const uint32_t bs = CompressionBlockSize(c.mode);
        // Two blocks for the slow codecs and modes, three for the rest.
        const bool slow = c.algorithm != caZLIB || c.mode >= 7;
        const auto plain = Sample(slow ? bs + bs / 4 : 2 * bs + bs / 2);
        const TWritten one = Write(plain, coding, 1);
        for (unsigned threads : {2u, 3u}) {
            if (threads == 2 && slow) continue;
            const TWritten many = Write(plain, coding, threads);
            EXPECT_EQ(many.Result.BytesRead, one.Result.BytesRead);
            EXPECT_EQ(many.Result.BytesWritten, one.Result.BytesWritten);
            EXPECT_EQ(many.Result.Crc, one.Result.Crc);
            EXPECT_TRUE(WithoutCheckBlock(many.Bytes) == WithoutCheckBlock(one.Bytes)) << threads << " threads";
        }
        if (one.Result.BytesRead != plain.size()) continue;  // a codec not in this build fails on both paths
        for (unsigned threads : {1u, 3u}) {
            const TRead r = Read(one.Bytes, plain.size(), coding.Password, threads);
            EXPECT_TRUE(r.Result.Ok) << threads << " threads";
            EXPECT_TRUE(r.Plain == plain) << threads << " threads";
            EXPECT_EQ(r.Result.Crc, one.Result.Crc);
        }
    }
}

TEST(ItemPipeline, EventsKeepTheirOrderAndCount) {
    const TItemCoding coding{caZLIB, 1, caBlowfish, "pw"};
    const auto plain = Sample(5 * CompressionBlockSize(1) + 17);
    const TWritten one = Write(plain, coding, 1), many = Write(plain, coding, 3);
    ASSERT_EQ(one.Events.size(), 6u);
    EXPECT_EQ(many.Events, one.Events);
    const TRead r1 = Read(one.Bytes, plain.size(), "pw", 1), r3 = Read(one.Bytes, plain.size(), "pw", 3);
    ASSERT_EQ(r1.Events.size(), 6u);
    EXPECT_EQ(r3.Events, r1.Events);
    EXPECT_EQ(r1.Events.front(), std::make_pair(50.0, double(one.Bytes.size())));  // before each block is read
}

// Cancel before the third block: two frames written, the header completed, as with one thread.
TEST(ItemPipeline, CancelInTheMiddleEndsWhereOneThreadEnds) {
    const TItemCoding coding{caZLIB, 6, caRijndael_128, "pw"};
    const uint32_t bs = CompressionBlockSize(6);
    const auto plain = Sample(5 * bs);
    const TWritten one = Write(plain, coding, 1, 3), many = Write(plain, coding, 3, 3);
    EXPECT_TRUE(one.Result.Cancelled);
    EXPECT_TRUE(many.Result.Cancelled);
    EXPECT_EQ(one.Result.BytesRead, 2u * bs);
    EXPECT_EQ(many.Result.BytesRead, one.Result.BytesRead);
    EXPECT_EQ(many.Events.size(), 3u);
    EXPECT_TRUE(WithoutCheckBlock(many.Bytes) == WithoutCheckBlock(one.Bytes));

    const TWritten whole = Write(plain, coding, 1);
    const TRead r1 = Read(whole.Bytes, plain.size(), "pw", 1, 3), r3 = Read(whole.Bytes, plain.size(), "pw", 3, 3);
    EXPECT_TRUE(r1.Result.Cancelled && r3.Result.Cancelled);
    EXPECT_EQ(r1.Plain.size(), 2u * bs);
    EXPECT_TRUE(r3.Plain == r1.Plain);
    EXPECT_EQ(r3.Events.size(), 3u);
}

// Failures in the middle of an item: whatever was written before the failing block is written, and
// nothing after it.
TEST(ItemPipeline, FailuresInTheMiddleEndWhereOneThreadEnds) {
    const TItemCoding coding{caZLIB, 1, caSquare, "pw"};
    const uint32_t bs = CompressionBlockSize(1);
    const auto plain = Sample(6 * bs);

    // The source gives out in its fourth block.
    TShortSource s1(std::vector<uint8_t>(plain.begin(), plain.begin() + 3 * bs + 10), int64_t(plain.size()));
    TShortSource s3(std::vector<uint8_t>(plain.begin(), plain.begin() + 3 * bs + 10), int64_t(plain.size()));
    const TWritten one = Write(s1, coding, 1), many = Write(s3, coding, 3);
    EXPECT_EQ(one.Result.BytesRead, 3u * bs);
    EXPECT_EQ(many.Result.BytesRead, one.Result.BytesRead);
    EXPECT_EQ(many.Result.Crc, one.Result.Crc);
    EXPECT_TRUE(WithoutCheckBlock(many.Bytes) == WithoutCheckBlock(one.Bytes));

    // The third block's stored bytes are damaged: two blocks come out, then the item fails.
    TWritten whole = Write(plain, coding, 1);
    size_t at = 50;
    for (int i = 0; i < 2; ++i) at += 4 + LoadLE32(&whole.Bytes[at]);
    whole.Bytes[at + 4 + 100] ^= 0x5A;
    const TRead r1 = Read(whole.Bytes, plain.size(), "pw", 1), r3 = Read(whole.Bytes, plain.size(), "pw", 3);
    EXPECT_FALSE(r1.Result.Ok);
    EXPECT_FALSE(r3.Result.Ok);
    EXPECT_EQ(r1.Plain.size(), 2u * bs);
    EXPECT_TRUE(r3.Plain == r1.Plain);

    // The fifth frame's length points past the end: four blocks come out, then the item fails.
    TWritten cut = Write(plain, coding, 1);
    at = 50;
    for (int i = 0; i < 4; ++i) at += 4 + LoadLE32(&cut.Bytes[at]);
    StoreLE32(&cut.Bytes[at], 0x7FFFFFFF);
    const TRead c1 = Read(cut.Bytes, plain.size(), "pw", 1), c3 = Read(cut.Bytes, plain.size(), "pw", 3);
    EXPECT_FALSE(c1.Result.Ok);
    EXPECT_FALSE(c3.Result.Ok);
    EXPECT_EQ(c1.Plain.size(), 4u * bs);
    EXPECT_TRUE(c3.Plain == c1.Plain);
}

// A workspace kept from item to item (as the engine keeps one) changes nothing in the bytes, whatever the
// items before were: sizes, codecs, stored blocks, passwords, one thread or several.
TEST(ItemPipeline, KeptWorkspaceGivesTheSameBytes) {
    struct Item { TItemCoding coding; size_t size; unsigned threads; };
    const uint32_t bs = CompressionBlockSize(1);
    const std::vector<Item> items = {
        {{caZLIB, 1, 0, ""}, 2 * bs + 5, 1}, {{caZLIB, 6, 0, ""}, 100, 1},
        {{caPPM, 1, 0, ""}, 3000, 1},        {{caZLIB, 0, caBlowfish, "pw"}, 70000, 1},
        {{caBZIP, 1, 0, ""}, bs + 9, 3},     {{caZLIB, 9, caRijndael_128, "pw"}, 40, 1},
        {{caZLIB, 1, 0, ""}, 0, 1},          {{caZLIB, 0, 0, ""}, 2 * bs, 1},
    };
    TItemWorkspace workspace;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        SCOPED_TRACE(testing::Message() << i << ": " << Describe(it.coding) << " " << it.size);
        const auto plain = Sample(it.size, uint32_t(i));
        TMemoryStream a, b, keptDest, freshDest;
        if (!plain.empty()) {
            a.WriteBuffer(plain.data(), plain.size());
            b.WriteBuffer(plain.data(), plain.size());
        }
        const auto kept = WriteItemData(a, keptDest, it.coding, {}, it.threads, &workspace);
        const auto fresh = WriteItemData(b, freshDest, it.coding, {}, it.threads);
        EXPECT_EQ(kept.BytesWritten, fresh.BytesWritten);
        EXPECT_TRUE(WithoutCheckBlock(keptDest.Data()) == WithoutCheckBlock(freshDest.Data()));

        size_t at = 0;
        const auto& data = keptDest.Data();
        TStoredReader reader = [&](void* buffer, size_t n) {
            if (data.size() - at < n) return false;
            std::memcpy(buffer, data.data() + at, n);
            at += n;
            return true;
        };
        TMemoryStream out;
        std::string pw = it.coding.Password;
        const auto r = ReadNativeItemData(reader, data.size(), plain.size(), pw, out, {}, it.threads, &workspace);
        EXPECT_TRUE(r.Ok);
        EXPECT_TRUE(out.Data() == plain);
    }
}
