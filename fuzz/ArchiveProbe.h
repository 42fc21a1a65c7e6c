// Everything a reader does with an archive it did not write: open it, list it, decode every item into
// memory. Shared by the archive fuzz target and the hostile-archive tests. Only the engine's own errors
// (EDZVException) and the stream's read errors (EStreamError) count as clear errors; any other exception
// leaves the probe, so that a fuzzer reports it as a finding and a test fails on it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "coding/Crc32.h"
#include "engine/DidoZovuvora.h"
#include "format/Errors.h"
#include "platform/Stream.h"

namespace sorvel::probe {

// Receives decoded bytes: counts them, takes their CRC, keeps the first Keep of them.
class TProbeSink final : public TStream {
public:
    explicit TProbeSink(size_t keep) : m_keep(keep) {}
    size_t Read(void*, size_t) override { return 0; }
    size_t Write(const void* buffer, size_t n) override {
        const auto* p = static_cast<const uint8_t*>(buffer);
        m_crc = CalcCRC32(m_crc, p, int64_t(n));
        if (m_kept.size() < m_keep) m_kept.insert(m_kept.end(), p, p + std::min(n, m_keep - m_kept.size()));
        m_size += n;
        return n;
    }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        if (origin == TSeekOrigin::soCurrent && offset == 0) return int64_t(m_size);
        if (origin == TSeekOrigin::soEnd && offset == 0) return int64_t(m_size);
        throw EStreamError("The probe's sink cannot seek");
    }
    int64_t Size() override { return int64_t(m_size); }
    void SetSize(int64_t) override { throw EStreamError("The probe's sink cannot change its size"); }

    uint64_t BytesWritten() const { return m_size; }
    uint32_t Crc() const { return ~m_crc; }
    const std::vector<uint8_t>& Kept() const { return m_kept; }

private:
    size_t m_keep;
    std::vector<uint8_t> m_kept;
    uint64_t m_size = 0;
    uint32_t m_crc = 0xFFFFFFFFu;
};

struct TProbeItem {
    std::string Name;
    bool Decoded = false;   // size and CRC matched
    bool Skipped = false;   // encrypted under another password
    std::string Error;      // the clear error of an item that did not decode
    uint64_t Size = 0;
    std::string Content;    // the first bytes kept of what was decoded
};

struct TProbeResult {
    bool Opened = false;
    std::string OpenError;
    int32_t Listed = 0;  // items FindFirst/FindNext walked
    std::vector<TProbeItem> Items;
    int32_t DuplicateNames = 0;
};

// Opens the archive file at path read-only with password, lists it and decodes every item by index.
inline TProbeResult ProbeArchive(const std::string& path, const std::string& password, size_t keep = 0) {
    TProbeResult result;
    TDidoZovuvora engine;
    engine.SetFileName(path);
    engine.SetPassword(password);
    try {
        engine.OpenArchive(fm::OpenRead | fm::ShareDenyNone);
    } catch (const EDZVException& e) {
        result.OpenError = e.what();
        return result;
    } catch (const EStreamError& e) {
        result.OpenError = e.what();
        return result;
    }
    result.Opened = true;
    result.DuplicateNames = engine.DirManager()->DuplicateNames();

    TDZVArchiveItem found;
    for (bool more = engine.FindFirst("*", found, kSearchAllItems); more; more = engine.FindNext(found)) ++result.Listed;

    // A wrong password skips the item: nobody is asked for another one.
    bool skipped = false;
    engine.OnPassword = [&](TBaseArchiver&, const std::string&, std::string&, bool& skip) {
        skip = true;
        skipped = true;
    };
    const int32_t count = engine.DirManager()->Directory().Count();
    for (int32_t i = 0; i < count; ++i) {
        TProbeItem item;
        skipped = false;
        item.Name = engine.DirManager()->Directory().ItemPtr(i).FileName;
        TProbeSink sink(keep);
        try {
            engine.ExtractItemToStream(i, sink);
            item.Skipped = skipped;
            item.Decoded = !skipped;
        } catch (const EDZVException& e) {
            item.Error = e.what();
        } catch (const EStreamError& e) {
            item.Error = e.what();
        }
        item.Size = sink.BytesWritten();
        item.Content.assign(sink.Kept().begin(), sink.Kept().end());
        result.Items.push_back(std::move(item));
    }
    engine.CloseArchive();
    return result;
}

}  // namespace sorvel::probe
