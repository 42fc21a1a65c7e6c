#include "coding/ForeignArchive.h"
#include "coding/GzipStream.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace sorvel {

namespace {

constexpr size_t kReadChunk = 64 * 1024;

// The library gives names as UTF-8 only under a UTF-8 character type (without one a 7z name beyond ASCII
// comes back as nothing). The locale is switched for the calling thread alone, and only inside our calls.
class TUtf8Locale {
public:
    TUtf8Locale() : m_locale(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr))) {}
    ~TUtf8Locale() {
        if (m_locale) freelocale(m_locale);
    }
    TUtf8Locale(const TUtf8Locale&) = delete;
    TUtf8Locale& operator=(const TUtf8Locale&) = delete;
    locale_t Get() const { return m_locale; }

private:
    locale_t m_locale;
};

class TLocaleScope {
public:
    explicit TLocaleScope(const TUtf8Locale& locale)
        : m_previous(locale.Get() ? uselocale(locale.Get()) : locale_t(nullptr)) {}
    ~TLocaleScope() {
        if (m_previous) uselocale(m_previous);
    }
    TLocaleScope(const TLocaleScope&) = delete;
    TLocaleScope& operator=(const TLocaleScope&) = delete;

private:
    locale_t m_previous;
};

// The formats and filters read: a fixed list, never "all" (with every format on, a plain text stream reads
// as an archive of thousands of empty entries). ZIP is not among them: this program reads ZIP itself.
void EnableFilters(archive* a) {
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_xz(a);
    archive_read_support_filter_lzma(a);
    archive_read_support_filter_zstd(a);
    archive_read_support_filter_lz4(a);
    archive_read_support_filter_compress(a);
}

void EnableKinds(archive* a) {
    EnableFilters(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_cpio(a);
    archive_read_support_format_7zip(a);
    archive_read_support_format_iso9660(a);
    archive_read_support_format_ar(a);
    archive_read_support_format_rar(a);
    archive_read_support_format_rar5(a);
    // Last resort of the bidding: a compressed stream that holds no archive is a single compressed file.
    archive_read_support_format_raw(a);
}

const char* FilterSuffix(int code) {
    switch (code) {
        case ARCHIVE_FILTER_GZIP: return "gz";
        case ARCHIVE_FILTER_BZIP2: return "bz2";
        case ARCHIVE_FILTER_XZ: return "xz";
        case ARCHIVE_FILTER_LZMA: return "lzma";
        case ARCHIVE_FILTER_ZSTD: return "zst";
        case ARCHIVE_FILTER_LZ4: return "lz4";
        case ARCHIVE_FILTER_COMPRESS: return "Z";
        default: return "compressed";
    }
}

const char* FormatName(int format) {
    switch (format & ARCHIVE_FORMAT_BASE_MASK) {
        case ARCHIVE_FORMAT_TAR: return "tar";
        case ARCHIVE_FORMAT_CPIO: return "cpio";
        case ARCHIVE_FORMAT_7ZIP: return "7z";
        case ARCHIVE_FORMAT_ISO9660: return "iso";
        case ARCHIVE_FORMAT_AR: return "ar";
        case ARCHIVE_FORMAT_RAR:
        case ARCHIVE_FORMAT_RAR_V5: return "rar";
        default: return "";
    }
}

bool IsRaw(archive* a) { return (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_RAW; }
// The filters below the format, not counting the last one (none).
int FilterCount(archive* a) { return archive_filter_count(a) > 0 ? archive_filter_count(a) - 1 : 0; }

std::string KindOf(archive* a) {
    std::string kind = IsRaw(a) ? "" : FormatName(archive_format(a));
    for (int i = 0; i < FilterCount(a); ++i) {
        if (!kind.empty()) kind += '.';
        kind += FilterSuffix(archive_filter_code(a, i));
    }
    return kind;
}

std::string Reason(archive* a) {
    const char* text = archive_error_string(a);
    return text && *text ? text : "the archive is damaged or not of a kind that can be read";
}

// A name through the UTF-8 accessor, else as its stored bytes, else nothing.
std::string NameOf(const char* utf8, const char* stored) {
    if (utf8) return utf8;
    return stored ? stored : "";
}

TForeignEntryType TypeOf(archive_entry* e) {
    if (archive_entry_hardlink(e) || archive_entry_hardlink_utf8(e)) return TForeignEntryType::HardLink;
    switch (archive_entry_filetype(e)) {
        case AE_IFDIR: return TForeignEntryType::Directory;
        case AE_IFLNK: return TForeignEntryType::SymbolicLink;
        case AE_IFIFO: return TForeignEntryType::Fifo;
        case AE_IFCHR: return TForeignEntryType::CharacterDevice;
        case AE_IFBLK: return TForeignEntryType::BlockDevice;
        case AE_IFSOCK: return TForeignEntryType::Socket;
        default: return TForeignEntryType::File;
    }
}

}  // namespace

struct TForeignArchive::TState {
    explicit TState(TStream& Source) : Source(Source) {}
    ~TState() {
        if (Archive) archive_read_free(Archive);
    }
    TState(const TState&) = delete;
    TState& operator=(const TState&) = delete;

    // Opens the library's reader over Source from its start; false with the reason in Error. Raw: the
    // compressed stream alone, as one entry, whatever it holds.
    bool Open(bool Raw = false) {
        Archive = archive_read_new();
        if (!Archive) {
            Error = "out of memory";
            return false;
        }
        if (Raw) {
            EnableFilters(Archive);
            archive_read_support_format_raw(Archive);
        } else {
            EnableKinds(Archive);
        }
        archive_read_set_callback_data(Archive, this);
        archive_read_set_read_callback(Archive, &TState::ReadCallback);
        archive_read_set_skip_callback(Archive, &TState::SkipCallback);
        archive_read_set_seek_callback(Archive, &TState::SeekCallback);
        try {
            Source.SetPosition(0);
        } catch (const std::exception& e) {
            Error = e.what();
            return false;
        }
        if (archive_read_open1(Archive) != ARCHIVE_OK) {
            Error = Reason(Archive);
            return false;
        }
        return true;
    }

    static la_ssize_t ReadCallback(archive* a, void* data, const void** buffer) {
        auto* self = static_cast<TState*>(data);
        try {
            const size_t n = self->Source.Read(self->Buffer.data(), self->Buffer.size());
            *buffer = self->Buffer.data();
            return la_ssize_t(n);
        } catch (const std::exception& e) {
            archive_set_error(a, EIO, "%s", e.what());
            return -1;
        }
    }
    static la_int64_t SkipCallback(archive* a, void* data, la_int64_t request) {
        auto* self = static_cast<TState*>(data);
        try {
            const int64_t position = self->Source.Position();
            const int64_t left = self->Source.Size() - position;
            const int64_t step = request < left ? request : left;
            if (step <= 0) return 0;
            self->Source.SetPosition(position + step);
            return step;
        } catch (const std::exception& e) {
            archive_set_error(a, EIO, "%s", e.what());
            return ARCHIVE_FATAL;
        }
    }
    static la_int64_t SeekCallback(archive* a, void* data, la_int64_t offset, int whence) {
        auto* self = static_cast<TState*>(data);
        try {
            const TSeekOrigin origin = whence == SEEK_SET   ? TSeekOrigin::soBeginning
                                       : whence == SEEK_CUR ? TSeekOrigin::soCurrent
                                                            : TSeekOrigin::soEnd;
            return self->Source.Seek(offset, origin);
        } catch (const std::exception& e) {
            archive_set_error(a, EIO, "%s", e.what());
            return ARCHIVE_FATAL;
        }
    }

    TStream& Source;
    archive* Archive = nullptr;
    std::string Error;
    std::vector<unsigned char> Buffer = std::vector<unsigned char>(kReadChunk);
};

struct TForeignArchive::TLocale : TUtf8Locale {};

TForeignArchive::TForeignArchive(TStream& Source) : m_source(Source), m_locale(std::make_unique<TLocale>()) {}

TForeignArchive::~TForeignArchive() = default;

bool TForeignArchive::Recognises(TStream& Source) {
    const TUtf8Locale utf8;
    const TLocaleScope scope(utf8);
    TState state(Source);
    if (!state.Open()) return false;
    archive_entry* entry = nullptr;
    const int r = archive_read_next_header(state.Archive, &entry);
    // An archive whose kind was found but that cannot be read (an encrypted 7z header) is still of that
    // kind: opening it says why it cannot be read.
    if (archive_format(state.Archive) == 0) return false;
    if (IsRaw(state.Archive)) return FilterCount(state.Archive) > 0 && r != ARCHIVE_FATAL;
    return true;
}

void TForeignArchive::Restart() {
    m_state = std::make_unique<TState>(m_source);
    m_current = -1;
    m_dataStarted = false;
    TLocaleScope scope(*m_locale);
    if (!m_state->Open()) throw EForeignArchive(m_state->Error);
}

bool TForeignArchive::NextHeader(TForeignEntry* Entry) {
    archive* a = m_state->Archive;
    archive_entry* e = nullptr;
    const int r = archive_read_next_header(a, &e);
    if (r == ARCHIVE_EOF) return false;
    if (r < ARCHIVE_WARN) throw EForeignArchive(Reason(a));
    ++m_current;
    m_dataStarted = false;
    if (!Entry) return true;
    Entry->Type = TypeOf(e);
    Entry->Name = IsRaw(a) ? std::string() : NameOf(archive_entry_pathname_utf8(e), archive_entry_pathname(e));
    Entry->Permissions = uint32_t(archive_entry_perm(e)) & 07777;
    Entry->Size = archive_entry_size_is_set(e) ? int64_t(archive_entry_size(e)) : -1;
    Entry->Modified.reset();
    if (archive_entry_mtime_is_set(e)) Entry->Modified = int64_t(archive_entry_mtime(e));
    Entry->LinkTarget.clear();
    if (Entry->Type == TForeignEntryType::HardLink)
        Entry->LinkTarget = NameOf(archive_entry_hardlink_utf8(e), archive_entry_hardlink(e));
    else if (Entry->Type == TForeignEntryType::SymbolicLink)
        Entry->LinkTarget = NameOf(archive_entry_symlink_utf8(e), archive_entry_symlink(e));
    Entry->Encrypted = archive_entry_is_encrypted(e) != 0;
    return true;
}

std::vector<TForeignEntry> TForeignArchive::ReadEntries() {
    Restart();
    TLocaleScope scope(*m_locale);
    std::vector<TForeignEntry> entries;
    TForeignEntry entry;
    for (;;) {
        try {
            if (!NextHeader(&entry)) break;
        } catch (const EForeignArchive&) {
            // A damaged or cut-off archive lists what comes before the damage; the entry before it fails
            // when its data is read (its data runs into the damage, or the archive does not end cleanly).
            if (entries.empty()) throw;
            break;
        }
        if (entry.Encrypted)
            throw EForeignArchive("encrypted entries cannot be read (\"" + entry.Name + "\" is encrypted)");
        if (m_kind.empty()) {
            m_kind = KindOf(m_state->Archive);
            m_singleStream = IsRaw(m_state->Archive);
        }
        if (m_singleStream) {
            // No header declares the size: it is what the stream decodes to, as far as it decodes. Damage
            // found here is found again when the data is read.
            int64_t size = 0;
            std::vector<unsigned char> scratch(kReadChunk);
            for (;;) {
                const la_ssize_t n = archive_read_data(m_state->Archive, scratch.data(), scratch.size());
                if (n <= 0) break;
                size += n;
            }
            entry.Size = size;
            entries.push_back(std::move(entry));
            break;
        }
        entries.push_back(entry);
    }
    if (m_kind.empty()) m_kind = KindOf(m_state->Archive);
    if (m_kind.empty()) throw EForeignArchive("not an archive of a kind that can be read");
    m_state.reset();
    return entries;
}

void TForeignArchive::OpenEntry(int64_t Index) {
    if (!m_state || Index < m_current || (Index == m_current && m_dataStarted)) Restart();
    TLocaleScope scope(*m_locale);
    while (m_current < Index)
        if (!NextHeader(nullptr)) throw EForeignArchive("the archive ends before the entry");
}

size_t TForeignArchive::ReadData(void* Buffer, size_t Size) {
    if (!m_state || m_current < 0) throw EForeignArchive("no entry is open");
    TLocaleScope scope(*m_locale);
    m_dataStarted = true;
    const la_ssize_t n = archive_read_data(m_state->Archive, Buffer, Size);
    if (n < 0) throw EForeignArchive(Reason(m_state->Archive));
    return size_t(n);
}

bool TForeignArchive::EndsCleanly() {
    if (!m_state) return false;
    TLocaleScope scope(*m_locale);
    archive_entry* e = nullptr;
    m_dataStarted = true;
    // The headers after it are read too (and their data skipped, which decodes it).
    for (;;) {
        const int r = archive_read_next_header(m_state->Archive, &e);
        if (r == ARCHIVE_EOF) break;
        if (r < ARCHIVE_WARN) return false;
        ++m_current;
    }
    const bool intact = CompressionIntact();
    m_state.reset();  // the check read the source too: an entry read next starts again from the beginning
    return intact;
}

bool TForeignArchive::CompressionIntact() {
    // An archive ends at its own end marker, before the compressed stream does: the stream's check sums (at
    // its end for gzip, lz4 and zstd) are checked by decoding all of it once more. The library skips gzip's
    // trailer, which zlib checks.
    archive* a = m_state->Archive;
    if (FilterCount(a) == 0) return true;
    try {
        if (archive_filter_code(a, FilterCount(a) - 1) == ARCHIVE_FILTER_GZIP) return GzipStreamIntact(m_source);
        if (m_singleStream) return true;  // decoded to its end already
        TState whole(m_source);
        archive_entry* e = nullptr;
        if (!whole.Open(/*Raw=*/true) || archive_read_next_header(whole.Archive, &e) != ARCHIVE_OK) return false;
        std::vector<unsigned char> scratch(kReadChunk);
        for (;;) {
            const la_ssize_t n = archive_read_data(whole.Archive, scratch.data(), scratch.size());
            if (n == 0) return true;
            if (n < 0) return false;
        }
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace sorvel
