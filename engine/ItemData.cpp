#include "engine/ItemData.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "coding/Compression.h"
#include "coding/Crc32.h"
#include "coding/Encryption.h"
#include "engine/BlockWorkers.h"
#include "platform/ByteOrder.h"
#include "platform/SecureRandom.h"

namespace sorvel {

namespace {

uint32_t Crc16(const std::array<uint8_t, 16>& bytes) { return ~CalcCRC32(0xFFFFFFFFu, bytes.data(), 16); }

// The most a codec may add to a block: deflate and bzip2 stay far below, PPM's buffer is n + n/20 + 50.
uint64_t MaxStoredLength(uint32_t plain) { return uint64_t(plain) + plain / 8 + 4096; }

}  // namespace

namespace {

// The check block is coded like any buffer, so the item's own keyed cipher serves for it.
bool MakePasswordCheck(TItemDataHeader& header, uint8_t crypto, TBufferCipher& cipher) {
    FillSecureRandom(header.CheckBlock.data(), header.CheckBlock.size());
    header.CheckCrc = Crc16(header.CheckBlock);
    header.Crypto = int16_t(crypto);
    return cipher.Encrypt(header.CheckBlock.data(), 16);
}

bool PasswordMatches(const TItemDataHeader& header, TBufferCipher& cipher) {
    std::array<uint8_t, 16> copy = header.CheckBlock;
    if (!cipher.Decrypt(copy.data(), 16)) return false;
    return Crc16(copy) == header.CheckCrc;
}

}  // namespace

bool MakePasswordCheck(TItemDataHeader& header, uint8_t crypto, const std::string& password) {
    TBufferCipher cipher(crypto, password);
    return MakePasswordCheck(header, crypto, cipher);
}

bool PasswordMatches(const TItemDataHeader& header, const std::string& password) {
    TBufferCipher cipher(uint8_t(header.Crypto), password);
    return PasswordMatches(header, cipher);
}

namespace {

// What one thread needs to code the blocks of one item: its codec state and, for an encrypted item, the
// cipher keyed once (each block still starts from the initial chain, as with a fresh key set-up).
struct TBlockCoder {
    TCodecContext& Codecs() { return Shared ? *Shared : *(Owned ? Owned : (Owned = std::make_unique<TCodecContext>())); }
    TCodecContext* Shared = nullptr;  // the caller's, kept from item to item
    std::unique_ptr<TCodecContext> Owned;
    std::optional<TBufferCipher> Cipher;
    std::optional<TItemKey> ItemKey;  // the protected mode: authenticated blocks instead of Cipher
};

// A protected block carries its tag after the ciphertext.
constexpr size_t kBlockTagSize = 16;

// plain may be changed: a stored (mode 0) block is encrypted where it is. out is the frame's bytes, in
// plain or in stored.
bool Encode(TBlockCoder& coder, const TItemCoding& coding, const TBlockBinding& binding, uint8_t* plain, uint32_t size,
            std::vector<uint8_t>& stored, std::span<const uint8_t>& out) {
    uint8_t* data = plain;
    size_t n = size;
    if (coding.Mode > 0) {
        if (!coder.Codecs().Compress(coding.Algorithm, coding.Mode, plain, int32_t(size), stored)) return false;
        data = stored.data();
        n = stored.size();
    }
    if (coder.ItemKey) {
        // Sealed into stored (in place when the block was compressed there).
        const bool inStored = data == stored.data() && coding.Mode > 0;
        stored.resize(n + kBlockTagSize);
        if (!SealItemBlock(*coder.ItemKey, binding, inStored ? stored.data() : data, n, stored.data())) return false;
        out = {stored.data(), n + kBlockTagSize};
        return true;
    }
    if (coder.Cipher && !coder.Cipher->Encrypt(data, int32_t(n))) return false;
    out = {data, n};
    return true;
}

bool Decode(TBlockCoder& coder, const TItemDataHeader& header, const TBlockBinding& binding,
            std::vector<uint8_t>& stored, uint32_t expected, std::vector<uint8_t>& plain) {
    if (coder.ItemKey) {
        // Nothing of a block reaches the codec, let alone the output, before its tag verified.
        if (stored.size() < kBlockTagSize ||
            !OpenItemBlock(*coder.ItemKey, binding, stored.data(), stored.size(), stored.data()))
            return false;
        stored.resize(stored.size() - kBlockTagSize);
    }
    if (coder.Cipher && !coder.Cipher->Decrypt(stored.data(), int32_t(stored.size()))) return false;
    if (header.Mode == 0) {
        if (stored.size() != expected) return false;
        plain.swap(stored);
        return true;
    }
    int32_t outSize = int32_t(expected);
    if (!coder.Codecs().Decompress(header.Algorithm, stored.data(), int32_t(stored.size()), plain, outSize)) return false;
    // A block that decodes to another size than announced is damaged, whatever its CRC would say.
    return uint32_t(outSize) == expected;
}

// Workers for an item of `blocks` blocks: none for one block (threads would cost more than they give) or
// when a block needs no coding; never more than kMaxWorkers, whatever is asked, so memory stays bounded.
constexpr unsigned kMaxWorkers = 64;
unsigned WorkersFor(unsigned threads, uint64_t blocks, bool coded) {
    if (threads <= 1 || blocks <= 1 || !coded) return 0;
    return unsigned(std::min<uint64_t>({threads, blocks, kMaxWorkers}));
}

// Two blocks per worker: one being coded, one read ahead or waiting to be written.
size_t SlotsFor(unsigned workers, uint64_t blocks) {
    return workers ? size_t(std::min<uint64_t>(2 * uint64_t(workers), blocks)) : 1;
}

// The first coder works with the caller's codec state when there is one: on the caller's thread, or on the
// first worker while the caller only reads and writes; the other workers with the workspace's kept ones.
// A protected item's coders each hold the item key, derived from the archive's keys without the password.
std::vector<TBlockCoder> MakeCoders(unsigned workers, bool encrypted, uint8_t crypto, const std::string& password,
                                    TItemWorkspace* workspace, const TItemProtection* protection = nullptr) {
    std::vector<TBlockCoder> coders(std::max(workers, 1u));
    if (workspace) {
        coders[0].Shared = &workspace->Codecs;
        for (size_t w = 1; w < coders.size(); ++w) {
            if (workspace->WorkerCodecs.size() < w) workspace->WorkerCodecs.push_back(std::make_unique<TCodecContext>());
            coders[w].Shared = workspace->WorkerCodecs[w - 1].get();
        }
    }
    if (encrypted && crypto == caXChaCha20) {
        if (!protection || !protection->Keys) throw std::runtime_error("a protected item needs the archive's keys");
        const TItemKey key = protection->Keys->ItemKey(protection->Id);
        for (auto& c : coders) c.ItemKey = key;
    } else if (encrypted) {
        for (auto& c : coders) c.Cipher.emplace(crypto, password);
    }
    return coders;
}

// Starts the workers; without threads to be had, the caller's thread does the work alone.
std::unique_ptr<TBlockWorkers> StartWorkers(unsigned& workers, size_t slots, TBlockWorkers::TWork work) {
    if (!workers) return nullptr;
    try {
        return std::make_unique<TBlockWorkers>(workers, slots, std::move(work));
    } catch (const std::system_error&) {
        workers = 0;
        return nullptr;
    }
}

// Lends the buffers of the caller's workspace to the item and takes them back, however the item ends.
class TLentBuffers {
public:
    TLentBuffers(TItemWorkspace* workspace, std::vector<uint8_t>& a, std::vector<uint8_t>& b)
        : m_workspace(workspace), m_a(a), m_b(b) {
        Swap();
    }
    ~TLentBuffers() { Swap(); }
    TLentBuffers(const TLentBuffers&) = delete;
    TLentBuffers& operator=(const TLentBuffers&) = delete;

private:
    void Swap() {
        if (!m_workspace) return;
        m_a.swap(m_workspace->Plain);
        m_b.swap(m_workspace->Stored);
    }
    TItemWorkspace* m_workspace;
    std::vector<uint8_t>& m_a;
    std::vector<uint8_t>& m_b;
};

// Kept codec contexts give back their large model memory when the item is done, however it ends.
struct TModelRelease {
    TItemWorkspace* Workspace;
    ~TModelRelease() {
        if (!Workspace) return;
        Workspace->Codecs.ReleaseModels();
        for (const auto& c : Workspace->WorkerCodecs) c->ReleaseModels();
    }
};

struct TWriteSlot {
    std::vector<uint8_t> Plain;
    std::vector<uint8_t> Stored;
    TBlockBinding Binding;
    uint32_t Size = 0;
    uint32_t CrcAfter = 0;  // the running CRC with this block: what a failure here leaves, as with one thread
    std::span<const uint8_t> Out;
    bool Ok = false;
};

struct TReadSlot {
    std::vector<uint8_t> Stored;
    std::vector<uint8_t> Plain;
    TBlockBinding Binding;
    uint32_t Expected = 0;
    bool Ok = false;
};

}  // namespace

unsigned ResolveThreads(uint32_t threads) {
    if (threads > 0) return threads;
    const unsigned cores = std::thread::hardware_concurrency();
    return cores ? cores : 1;
}

bool EncodeBlock(const TItemCoding& coding, const uint8_t* plain, uint32_t size, std::vector<uint8_t>& stored) {
    try {
        if (!IsBufferCipher(coding.Crypto) && !coding.Password.empty()) return false;
        TBlockCoder coder;
        if (!coding.Password.empty()) coder.Cipher.emplace(coding.Crypto, coding.Password);
        if (coding.Mode == 0) stored.assign(plain, plain + size);
        std::span<const uint8_t> out;
        uint8_t* data = coding.Mode == 0 ? stored.data() : const_cast<uint8_t*>(plain);  // only mode 0 codes in place
        return Encode(coder, coding, {}, data, size, stored, out);
    } catch (const std::exception&) {
        return false;
    }
}

bool DecodeBlock(const TItemDataHeader& header, const std::string& password, std::vector<uint8_t>& stored,
                 uint32_t expected, std::vector<uint8_t>& plain) {
    try {
        if (header.IsEncrypted() && !IsBufferCipher(header.Crypto)) return false;
        TBlockCoder coder;
        if (header.IsEncrypted()) coder.Cipher.emplace(uint8_t(header.Crypto), password);
        return Decode(coder, header, {}, stored, expected, plain);
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// An item of at most one block is coded before anything is written, so that its header goes out
// complete: no seek back to finish it, and a small item is one write.
TItemWriteResult WriteOneBlockItem(TStream& source, uint32_t n, TStream& dest, const TItemCoding& coding,
                                   const TItemDataEvents& events, TItemDataHeader& header, TBlockCoder& coder,
                                   std::vector<uint8_t>& plain, std::vector<uint8_t>& stored) {
    constexpr size_t kJoinedFrame = 64 * 1024;  // frames up to this size travel with the header
    TItemWriteResult result;
    result.SourceSize = n;
    uint32_t crc = 0xFFFFFFFFu;
    std::span<const uint8_t> out;
    bool coded = false;
    if (n > 0) {
        if (events.BeforeBlock && !events.BeforeBlock(0, double(n))) {
            result.Cancelled = true;
        } else {
            if (plain.size() < n) plain.resize(n);
            if (source.Read(plain.data(), n) == n) {
                crc = CalcCRC32(crc, plain.data(), n);
                try {
                    TBlockBinding binding{0, true, n, header.BlockSize, header.Algorithm, header.Mode};
                    coded = Encode(coder, coding, binding, plain.data(), n, stored, out);
                } catch (const std::exception&) {
                    coded = false;
                }
            }
        }
    }
    header.BlockCount = coded ? 1 : 0;
    header.StoredSize = uint32_t(kItemDataHeaderSize + (coded ? 4 + out.size() : 0));
    header.PlainSize = n;
    header.DataCrc = ~crc ^ (coder.ItemKey ? coder.ItemKey->CrcMask : 0);
    std::vector<uint8_t> bytes = RecordBytes(header);
    const bool joined = coded && out.size() <= kJoinedFrame;
    if (coded) {
        bytes.resize(kItemDataHeaderSize + 4);
        StoreLE32(bytes.data() + kItemDataHeaderSize, uint32_t(out.size()));
        if (joined) bytes.insert(bytes.end(), out.begin(), out.end());
    }
    if (dest.Write(bytes.data(), bytes.size()) != bytes.size()) return result;
    if (coded && !joined && dest.Write(out.data(), out.size()) != out.size()) return result;
    result.BytesWritten = header.StoredSize;
    result.BytesRead = coded ? n : 0;
    result.Crc = ~crc;
    return result;
}

}  // namespace

TItemWriteResult WriteItemData(TStream& source, TStream& dest, const TItemCoding& coding, const TItemDataEvents& events,
                               unsigned threads, TItemWorkspace* workspace) {
    TItemWriteResult result;
    const int64_t sourceSize = source.Size();
    result.SourceSize = uint64_t(sourceSize);
    source.SetPosition(0);
    const uint32_t blockSize = CompressionBlockSize(coding.Mode);
    const bool encrypted = !coding.Password.empty();
    const uint64_t blocks = (uint64_t(sourceSize) + blockSize - 1) / blockSize;
    unsigned workers = WorkersFor(threads, blocks, coding.Mode > 0 || encrypted);
    const TModelRelease release{workspace};
    std::vector<TBlockCoder> coders;
    try {
        coders = MakeCoders(workers, encrypted, coding.Crypto, coding.Password, workspace, &coding.Protection);
    } catch (const std::exception&) {
        return result;  // nothing written: the caller reports the item as not stored
    }

    TItemDataHeader header;
    if (encrypted && coding.Crypto == caXChaCha20) {
        header.Crypto = caXChaCha20;  // no check block: the archive's key record proves the password
    } else if (encrypted) {
        if (!MakePasswordCheck(header, coding.Crypto, *coders[0].Cipher)) return result;
    }
    header.BlockSize = blockSize;
    header.Algorithm = coding.Algorithm;
    header.Mode = coding.Mode;
    if (blocks <= 1) {
        std::vector<uint8_t> plain, stored;
        const TLentBuffers lent(workspace, plain, stored);
        return WriteOneBlockItem(source, uint32_t(sourceSize), dest, coding, events, header, coders[0], plain, stored);
    }

    const int64_t start = dest.Position();
    auto bytes = RecordBytes(header);
    if (dest.Write(bytes.data(), bytes.size()) != bytes.size()) return result;
    result.BytesWritten = kItemDataHeaderSize;

    const size_t slotCount = SlotsFor(workers, blocks);
    std::vector<TWriteSlot> slots(slotCount);
    const TLentBuffers lent(workers ? nullptr : workspace, slots[0].Plain, slots[0].Stored);
    auto encode = [&](unsigned worker, size_t s) {
        TWriteSlot& slot = slots[s];
        try {
            slot.Ok = Encode(coders[worker], coding, slot.Binding, slot.Plain.data(), slot.Size, slot.Stored, slot.Out);
        } catch (const std::exception&) {
            slot.Ok = false;
        }
    };
    std::unique_ptr<TBlockWorkers> pool = StartWorkers(workers, slotCount, encode);

    uint32_t crc = 0xFFFFFFFFu;
    uint64_t submitted = 0, written = 0;
    int64_t offset = 0;
    // Writes the frame of the oldest block out; false when it failed or the write fell short.
    auto writeOldest = [&] {
        const size_t s = size_t(written++ % slotCount);
        if (pool) pool->Wait(s);
        TWriteSlot& slot = slots[s];
        uint8_t length[4];
        StoreLE32(length, uint32_t(slot.Out.size()));
        if (!slot.Ok || dest.Write(length, 4) != 4 || dest.Write(slot.Out.data(), slot.Out.size()) != slot.Out.size()) {
            crc = slot.CrcAfter;
            return false;
        }
        result.BytesWritten += 4 + slot.Out.size();
        result.BytesRead += slot.Size;
        header.BlockCount += 1;
        return true;
    };

    bool failed = false;
    while (offset < sourceSize) {
        if (submitted - written == slotCount && !writeOldest()) {
            failed = true;
            break;
        }
        if (events.BeforeBlock && !events.BeforeBlock(double(offset), double(sourceSize))) {
            result.Cancelled = true;
            break;
        }
        const uint32_t n = uint32_t(std::min<int64_t>(blockSize, sourceSize - offset));
        const size_t s = size_t(submitted % slotCount);
        TWriteSlot& slot = slots[s];
        if (slot.Plain.size() < n) slot.Plain.resize(n);
        if (source.Read(slot.Plain.data(), n) != n) break;
        crc = CalcCRC32(crc, slot.Plain.data(), n);
        slot.Size = n;
        slot.CrcAfter = crc;
        slot.Binding = {submitted, submitted + 1 == blocks, uint64_t(sourceSize), blockSize, coding.Algorithm, coding.Mode};
        ++submitted;
        offset += n;
        if (pool) {
            pool->Submit(s);
        } else {
            encode(0, s);
            if (!writeOldest()) {
                failed = true;
                break;
            }
        }
    }
    // Blocks already read are written, so a cancel or a short read ends where it would with one thread.
    while (!failed && written < submitted) failed = !writeOldest();
    pool.reset();

    result.Crc = ~crc;
    const int64_t end = dest.Position();
    header.StoredSize = uint32_t(result.BytesWritten);
    header.PlainSize = uint32_t(sourceSize);
    header.DataCrc = result.Crc ^ (coders[0].ItemKey ? coders[0].ItemKey->CrcMask : 0);
    bytes = RecordBytes(header);
    dest.SetPosition(start);
    dest.WriteBuffer(bytes.data(), bytes.size());
    dest.SetPosition(end);
    return result;
}

TItemReadResult ReadNativeItemData(const TStoredReader& read, uint64_t compressedSize, uint64_t plainSize,
                                   std::string& password, TStream& output, const TItemDataEvents& events,
                                   unsigned threads, TItemWorkspace* workspace, const TItemProtection* protection) {
    TItemReadResult result;
    uint8_t raw[kItemDataHeaderSize];
    if (compressedSize < kItemDataHeaderSize || !read(raw, sizeof raw)) return result;
    TLEReader headerReader(raw, sizeof raw);
    const TItemDataHeader h = TItemDataHeader::Read(headerReader);
    uint64_t consumed = kItemDataHeaderSize;

    // The header is hostile until proven otherwise: every field is checked against the directory's sizes.
    if (h.Algorithm > caPPM || h.Mode > 9 || h.Crypto < TItemDataHeader::kNotEncrypted || h.Crypto > caXChaCha20) return result;
    // An item the directory says is protected is read only as one, and no other item is: a protected
    // item's data replaced by plain or otherwise coded data must not pass.
    const bool aead = h.Crypto == caXChaCha20;
    if (aead != (protection != nullptr) || (aead && !protection->Keys)) return result;
    if (h.BlockSize == 0 || h.BlockSize > kMaxItemBlockSize) return result;
    if (h.StoredSize != uint32_t(compressedSize) || h.PlainSize != uint32_t(plainSize)) return result;
    if (h.BlockCount != plainSize / h.BlockSize + (plainSize % h.BlockSize != 0)) return result;
    if (uint64_t(h.BlockCount) * 4 > compressedSize - consumed) return result;

    unsigned workers = WorkersFor(threads, h.BlockCount, h.Mode > 0 || h.IsEncrypted());
    const TModelRelease release{workspace};
    std::vector<TBlockCoder> coders =
        MakeCoders(workers, h.IsEncrypted(), uint8_t(h.Crypto), password, workspace, protection);
    if (h.IsEncrypted() && !aead) {
        while (!PasswordMatches(h, *coders[0].Cipher)) {
            if (!events.AskPassword || !events.AskPassword(password)) {
                result.Skipped = true;
                return result;
            }
            coders = MakeCoders(workers, true, uint8_t(h.Crypto), password, workspace);
        }
    }

    const size_t slotCount = SlotsFor(workers, h.BlockCount);
    std::vector<TReadSlot> slots(slotCount);
    const TLentBuffers lent(workers ? nullptr : workspace, slots[0].Plain, slots[0].Stored);
    auto decode = [&](unsigned worker, size_t s) {
        TReadSlot& slot = slots[s];
        try {
            slot.Ok = Decode(coders[worker], h, slot.Binding, slot.Stored, slot.Expected, slot.Plain);
        } catch (const std::exception&) {
            slot.Ok = false;
        }
    };
    std::unique_ptr<TBlockWorkers> pool = StartWorkers(workers, slotCount, decode);

    uint32_t crc = 0xFFFFFFFFu;
    uint64_t submitted = 0, written = 0;
    // Writes the plain bytes of the oldest block out; false when it failed or the write fell short.
    auto writeOldest = [&] {
        const size_t s = size_t(written++ % slotCount);
        if (pool) pool->Wait(s);
        TReadSlot& slot = slots[s];
        if (!slot.Ok) return false;
        crc = CalcCRC32(crc, slot.Plain.data(), slot.Expected);
        if (output.Write(slot.Plain.data(), slot.Expected) != slot.Expected) return false;
        result.BytesWritten += slot.Expected;
        return true;
    };

    bool failed = false;    // a block failed to decode or to be written: nothing after it is written
    bool badFrame = false;  // a frame could not be read: the blocks before it are still written
    for (uint32_t i = 0; i < h.BlockCount && !failed; ++i) {
        if (submitted - written == slotCount && !writeOldest()) {
            failed = true;
            break;
        }
        if (events.BeforeBlock && !events.BeforeBlock(double(consumed), double(compressedSize))) {
            result.Cancelled = true;
            break;
        }
        uint8_t lengthBytes[4];
        if (compressedSize - consumed < 4 || !read(lengthBytes, 4)) {
            badFrame = true;
            break;
        }
        consumed += 4;
        const uint32_t length = LoadLE32(lengthBytes);
        const uint32_t expected = i + 1 == h.BlockCount ? uint32_t(plainSize - uint64_t(i) * h.BlockSize) : h.BlockSize;
        const size_t s = size_t(submitted % slotCount);
        TReadSlot& slot = slots[s];
        if (length > compressedSize - consumed || length > MaxStoredLength(expected) + (aead ? kBlockTagSize : 0) ||
            length == 0) {
            badFrame = true;
            break;
        }
        slot.Stored.resize(length);
        if (!read(slot.Stored.data(), length)) {
            badFrame = true;
            break;
        }
        consumed += length;
        slot.Expected = expected;
        slot.Binding = {i, i + 1 == h.BlockCount, plainSize, h.BlockSize, h.Algorithm, h.Mode};
        ++submitted;
        if (pool) {
            pool->Submit(s);
        } else {
            decode(0, s);
            failed = !writeOldest();
        }
    }
    // Blocks already read are written out first, so the output ends where it would with one thread.
    while (!failed && written < submitted) failed = !writeOldest();
    pool.reset();
    if (failed || badFrame) return result;
    // A protected item's CRC is stored masked: a check of the codec's output, not readable without the key.
    if (aead && !result.Cancelled && written == h.BlockCount && (~crc ^ coders[0].ItemKey->CrcMask) != h.DataCrc)
        return result;
    result.Crc = ~crc;
    result.Ok = true;  // also when cancelled: the caller's size check tells a cancelled item apart
    return result;
}

}  // namespace sorvel
