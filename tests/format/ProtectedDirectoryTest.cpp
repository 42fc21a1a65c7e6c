// The protected directory: its authentication code against the known answer beside the mode's
// description, and the sealed names of an entry, which open only for their own entry.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "coding/ProtectedVectors.h"
#include "format/ProtectedDirectory.h"

namespace sorvel {
namespace {

using test::Unhex;

// Loads the known-answer vectors and unlocks the archive keys from the vector's password and key
// record. Keys can be empty, which is why each test asserts it before dereferencing.
struct TFixture {
    std::map<std::string, std::string> V = test::ProtectedVectors();
    TKeyRecord Record;
    std::shared_ptr<const TArchiveKeys> Keys;
    TFixture() : Record(test::VectorRecord(V)), Keys(TArchiveKeys::Unlock(test::VectorPassword(V), Record)) {}
    TItemId Id() const { return test::VectorItemId(V); }
    // The entry the vector describes, field by field.
    TDirItem Entry() const {
        // The entry is stored as space-separated key=value tokens; each token is split at its
        // first '=', so a value may itself contain '=' but not a space.
        std::map<std::string, std::string> f;
        std::istringstream in(V.at("directory_entry"));
        for (std::string token; in >> token;) {
            const auto eq = token.find('=');
            f[token.substr(0, eq)] = token.substr(eq + 1);
        }
        // Numbers are read as unsigned 64-bit and narrowed by the casts below; f.at throws for a
        // key the vector lacks, which fails the test rather than giving a zero field.
        auto n = [&](const char* k) { return std::stoull(f.at(k)); };
        TDirItem item;
        item.VersionMadeBy = uint16_t(n("made"));
        item.VersionNeeded = uint16_t(n("needed"));
        item.Flags = uint16_t(n("flags"));
        item.Method = uint16_t(n("method"));
        item.LastModTime = uint16_t(n("time"));
        item.LastModDate = uint16_t(n("date"));
        item.Crc32 = uint32_t(n("crc"));
        item.CompressedSize = uint32_t(n("csize"));
        item.UncompressedSize = uint32_t(n("usize"));
        item.DiskNumberStart = uint16_t(n("disk"));
        item.InternalAttributes = uint16_t(n("internal"));
        item.ExternalAttributes = uint32_t(n("external"));
        item.LocalHeaderOffset = uint32_t(n("offset"));
        item.FileName = f.at("name");
        item.Comment = f.count("comment") ? f.at("comment") : "";
        const TItemId id = Id();
        // The entry carries the protected item extra field built from the vector's identifier with
        // a declared size of 17, so the code is computed over the same identifier the vector used.
        item.ExtraFields.push_back({kProtectedItemExtraID, 17, ProtectedLocalField(id)});
        return item;
    }
};

TEST(ProtectedDirectory, CodeMatchesTheKnownAnswer) {
    TFixture t;
    ASSERT_TRUE(t.Keys);
    TDZVDirArray dir;
    dir.Add(t.Entry());
    // The code is computed from the directory, the archive comment, the key record and the
    // unlocked keys, and must equal the vector byte for byte.
    const auto code = DirectoryCode(dir, t.V.at("archive_comment"), t.Record, *t.Keys);
    EXPECT_EQ(std::vector<uint8_t>(code.begin(), code.end()), Unhex(t.V.at("directory_code")));
}

// Whatever a change of the directory: the code differs.
TEST(ProtectedDirectory, EveryChangeChangesTheCode) {
    TFixture t;
    ASSERT_TRUE(t.Keys);
    TDZVDirArray dir;
    dir.Add(t.Entry());
    // The second entry differs in name, in one byte of its identifier field and in offset, so the
    // changes below that swap or edit fields between the two entries alter real values.
    TDirItem second = t.Entry();
    second.FileName = "other.txt";
    second.ExtraFields[0].Data[1] ^= 1;
    second.LocalHeaderOffset = 200;
    dir.Add(second);
    const std::string comment = t.V.at("archive_comment");
    const auto code = DirectoryCode(dir, comment, t.Record, *t.Keys);
    // Each change touches one thing: the entry count, a name, swapped offsets, a size, flags, an
    // item comment, the extra fields, or the archive comment.
    std::vector<std::function<void(TDZVDirArray&, std::string&)>> changes = {
        [](TDZVDirArray& d, std::string&) { d.Delete(1); },
        [&](TDZVDirArray& d, std::string&) { d.Add(second); },
        [](TDZVDirArray& d, std::string&) { d.ItemPtr(0).FileName = "docs/a_c.txt"; },
        [](TDZVDirArray& d, std::string&) { std::swap(d.ItemPtr(0).LocalHeaderOffset, d.ItemPtr(1).LocalHeaderOffset); },
        [](TDZVDirArray& d, std::string&) { d.ItemPtr(1).UncompressedSize += 1; },
        [](TDZVDirArray& d, std::string&) { d.ItemPtr(0).Flags = 0; },
        [](TDZVDirArray& d, std::string&) { d.ItemPtr(1).Comment = "x"; },
        [](TDZVDirArray& d, std::string&) { d.ItemPtr(1).ExtraFields.clear(); },
        [](TDZVDirArray&, std::string& c) { c = "SORVEL;1.1;ZIP;Rijndael 128"; },
    };
    // Each change starts from a fresh copy of the directory and comment, so changes do not pile up
    // and each one alone must move the code.
    for (size_t i = 0; i < changes.size(); ++i) {
        TDZVDirArray changed;
        changed.Assign(dir);
        std::string changedComment = comment;
        changes[i](changed, changedComment);
        EXPECT_NE(DirectoryCode(changed, changedComment, t.Record, *t.Keys), code) << "change " << i;
    }
}

TEST(ProtectedDirectory, SealedNamesOpenOnlyForTheirEntry) {
    TFixture t;
    ASSERT_TRUE(t.Keys);
    TDirItem item = t.Entry();
    item.Comment = "a comment";
    const std::vector<uint8_t> field = ProtectedItemField(item, *t.Keys);
    // Nothing of the name or the comment in view.
    const std::string bytes(field.begin(), field.end());
    EXPECT_EQ(bytes.find("a_b"), std::string::npos);
    EXPECT_EQ(bytes.find("comment"), std::string::npos);

    // The sealed entry keeps only the field: its name and comment are cleared, so
    // RevealProtectedNames must restore both from the field using the keys.
    TDZVDirArray dir;
    TDirItem sealed = item;
    sealed.FileName.clear();
    sealed.Comment.clear();
    sealed.ExtraFields = {{kProtectedItemExtraID, uint16_t(field.size()), field}};
    dir.Add(sealed);
    ASSERT_TRUE(RevealProtectedNames(dir, *t.Keys));
    EXPECT_EQ(dir.ItemPtr(0).FileName, "docs/a_b.txt");
    EXPECT_EQ(dir.ItemPtr(0).Comment, "a comment");

    // The same sealed bytes moved to an entry of another identifier do not open.
    TDZVDirArray moved;
    TDirItem other = sealed;
    // Flipping one bit of the identifier in the extra field makes the entry another item, and the
    // sealed bytes are then expected not to open.
    other.ExtraFields[0].Data[1] ^= 1;
    moved.Add(other);
    EXPECT_FALSE(RevealProtectedNames(moved, *t.Keys));
}

}  // namespace
}  // namespace sorvel
