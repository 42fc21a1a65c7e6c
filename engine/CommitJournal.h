// The rollback journal of a commit: the archive's bytes behind the truncation point, kept durable beside
// the archive ("<archive>.dzj") until the new directory is on disk. Deleting it is the commit point; an
// interrupted commit is undone from it when the archive is opened next.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/FileStream.h"
#include "platform/Stream.h"

namespace sorvel {

class TCommitJournal {
public:
    static constexpr int64_t kHeaderSize = 40;

    static std::string NameFor(const std::string& archiveName) { return archiveName + ".dzj"; }

    // Saves archive[truncation, end) into a new journal and makes it durable (file and directory)
    // before returning. Throws EStreamError when it cannot, or when a file of the journal's name exists
    // already (a journal still waiting for recovery, or a file that is not ours): it is never replaced.
    static std::unique_ptr<TCommitJournal> Write(const std::string& archiveName, TStream& archive, int64_t truncation);

    // At open: when archiveName has a journal and nobody else writes the archive, a valid journal puts the
    // old bytes back and an incomplete one (the archive was not touched yet) is discarded. A file of the
    // journal's name that this system did not write is left alone.
    static void Recover(const std::string& archiveName);

    TFileStream& Content() { return *m_stream; }  // positions count from kHeaderSize
    // The commit point: the journal goes (durably). Never throws.
    void Remove() noexcept;
    // Leaves the journal on disk for the next open to recover from (the archive could not be put back).
    void Keep() noexcept;
    // A journal that was neither kept nor removed is removed: the archive was not touched.
    ~TCommitJournal() { Remove(); }

private:
    TCommitJournal(std::string name, std::unique_ptr<TFileStream> stream)
        : m_name(std::move(name)), m_stream(std::move(stream)) {}
    std::string m_name;
    std::unique_ptr<TFileStream> m_stream;
};

}  // namespace sorvel
