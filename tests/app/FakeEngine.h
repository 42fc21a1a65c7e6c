// A scripted stand-in for the archive engine: archives live in a map shared by the engines of one test
// (a marker file on disk stands for each), items keep the password they were stored with.
#pragma once
#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/ArchiveEngine.h"
#include "engine/AlgorithmNames.h"
#include "engine/ArchiveTag.h"
#include "format/Errors.h"

namespace sorvel::test {

struct TFakeItem {
    TArchiveItemInfo Info;
    std::string Password;
};

struct TFakeArchive {
    std::string Comment;
    std::vector<TFakeItem> Items;
};

using TFakeDisk = std::map<std::string, TFakeArchive>;

class TFakeEngine : public IArchiveEngine {
public:
    explicit TFakeEngine(TFakeDisk& disk) : m_disk(disk) {}

    std::vector<std::string> Calls;
    int FailOpenWith = 0;  // native error raised by the next OpenArchive, 0 for none
    std::vector<std::string> ExclusionMasks;
    std::vector<std::string> FileMasks;
    std::string BaseDir;
    bool ExtractCorrupted = true, InMemory = true, AdvancedNaming = false;
    TDZVSpanningMode Spanning = smSplitting;
    TDZVVolumeSize VolumeSize = vs700MB;
    std::shared_ptr<IDZVPrompt> PromptSet;
    std::string Finding;                  // DirectoryFinding of every open archive
    std::vector<TItemProblem> TestProblems;  // what TestItems finds

    std::string FileName() const override { return m_fileName; }
    void SetFileName(const std::string& n) override { m_fileName = n; }
    std::string Password() const override { return m_password; }
    void SetPassword(const std::string& p) override { m_password = p; }
    TDZVCompressionAlgorithm CompressionAlgorithm() const override { return m_compression; }
    void SetCompressionAlgorithm(TDZVCompressionAlgorithm a) override { m_compression = a; }
    TDZVCompressionLevel CompressionLevel() const override { return m_level; }
    void SetCompressionLevel(TDZVCompressionLevel l) override { m_level = l; }
    TDZVCryptoAlgorithm CryptoAlgorithm() const override { return m_crypto; }
    void SetCryptoAlgorithm(TDZVCryptoAlgorithm a) override { m_crypto = a; }
    TDZVOptions& Options() override { return m_options; }
    void SetExclusionMasks(const std::vector<std::string>& m) override { ExclusionMasks = m; }
    void SetFileMasks(const std::vector<std::string>& m) override { FileMasks = m; }
    void SetBaseDir(const std::string& d) override { BaseDir = d; }
    void SetExtractCorruptedFiles(bool v) override { ExtractCorrupted = v; }
    void SetInMemory(bool v) override { InMemory = v; }
    void SetSpanningMode(TDZVSpanningMode m) override { Spanning = m; }
    void SetSpanningNaming(bool advanced, TDZVVolumeSize size) override {
        AdvancedNaming = advanced;
        VolumeSize = size;
    }
    void SetPrompt(std::shared_ptr<IDZVPrompt> p) override { PromptSet = std::move(p); }
    bool Active() const override { return m_active; }
    std::string ArchiveComment() const override { return m_active ? m_disk[m_fileName].Comment : std::string(); }
    void SetArchiveComment(const std::string& c) override {
        RequireOpen();
        m_disk[m_fileName].Comment = c;
    }

    void OpenArchive(uint16_t mode) override {
        Calls.push_back("OpenArchive(" + std::to_string(mode) + ")");
        CloseArchive();
        if (FailOpenWith) {
            const int e = FailOpenWith;
            FailOpenWith = 0;
            throw EDZVException(e, m_fileName, {m_fileName});
        }
        if (mode == kOpenModeCreate) {
            m_disk[m_fileName] = TFakeArchive{};
            std::ofstream(m_fileName) << "fake archive";
        } else if (!m_disk.count(m_fileName)) {
            throw EDZVException(12, m_fileName, {m_fileName});
        }
        m_active = true;
    }
    void CloseArchive() override {
        if (m_active) Calls.push_back("CloseArchive");
        m_active = false;
    }
    void AddFromString(const std::string& name, const std::string& text) override {
        RequireOpen();
        Calls.push_back("AddFromString(" + name + ")");
        TFakeItem item;
        item.Info.FileName = name;
        item.Info.UncompressedSize = text.size();
        item.Info.CompressionRate = 100;
        item.Password = m_password;
        m_disk[m_fileName].Items.push_back(item);
        double p = 0;
        bool cancel = false;
        for (double step : {0.0, 50.0, 100.0}) {
            p = step;
            if (OnOverallProgress) OnOverallProgress(p, poAdd, ppProcess, cancel);
        }
        if (cancel) m_disk[m_fileName].Items.pop_back();
    }
    bool FindFirst(const std::string& mask, TArchiveItemInfo& item, int attr) override {
        RequireOpen();
        Calls.push_back("FindFirst(" + mask + "," + std::to_string(attr) + ")");
        m_index = 0;
        return Step(item);
    }
    bool FindNext(TArchiveItemInfo& item) override {
        ++m_index;
        return Step(item);
    }
    bool CheckItemPassword(const std::string& name, const std::string& password) override {
        RequireOpen();
        for (const auto& it : m_disk[m_fileName].Items)
            if (it.Info.FileName == name && it.Info.StoredPath.empty()) return it.Password == password;
        throw EDZVException(42, m_fileName, {name});
    }

    // The engine's sequence, in this engine's own calls.
    void CreateTaggedArchive() override {
        OpenArchive(kOpenModeCreate);
        SetArchiveComment(MakeArchiveTag(m_compression, m_crypto));
        m_options.SetStorePath(spNoPath);
        AddFromString(PasswordCheckEntryName, "");
    }
    void CreateZipArchive() override { OpenArchive(kOpenModeCreate); }
    // The engine's opening rule in this engine's terms: asked only for an entry stored with a password.
    TOpenedArchive OpenExisting(uint16_t mode, IArchivePasswordSource& passwords) override {
        OpenArchive(mode);
        TOpenedArchive opened;
        const TFakeItem* entry = CheckEntry();
        opened.HasCheckEntry = entry != nullptr;
        std::string password = passwords.GivenPassword().value_or(std::string());
        for (int attempt = 1; entry && entry->Password != password; ++attempt) {
            const std::optional<std::string> typed = passwords.AskPassword(attempt);
            if (!typed) {
                opened.Outcome = attempt == 1 ? TOpenOutcome::PasswordMissing : TOpenOutcome::PasswordWrong;
                CloseArchive();
                return opened;
            }
            password = *typed;
        }
        SetPassword(password);
        opened.Tag = ParseArchiveTag(ArchiveComment());
        opened.WriteRefusal = TagWriteRefusal(opened.Tag);
        m_compression = CompressionAlgorithmFromText(opened.Tag.CompressionName);
        m_crypto = CryptoAlgorithmFromText(opened.Tag.EncryptionName);
        return opened;
    }
    TUsedAlgorithms UsedAlgorithms() override {
        RequireOpen();
        return {CompressionAlgorithmToText(m_compression), CryptoAlgorithmToText(m_crypto)};
    }

    TArchiveFacts Facts() override {
        RequireOpen();
        TArchiveFacts facts;
        facts.Archive = m_fileName;
        facts.Flavour = "native";
        facts.Comment = ArchiveComment();
        facts.Items = int64_t(m_disk[m_fileName].Items.size());
        return facts;
    }

    // Records the settings the operation runs with; deleting removes every item a mask names exactly
    // ("*.*": all) except those the exclusion masks name.
    // Adding enters each mask that names no directory as one item (its name part at the top with
    // spNoPath, the whole mask otherwise), unless the exclusion masks name it.
    void AddFiles() override {
        RequireOpen();
        Calls.push_back("AddFiles(" + Settings() + " store=" + std::to_string(int(m_options.StorePath())) + ")");
        for (const auto& m : FileMasks) {
            TFakeItem item;
            const size_t slash = m.rfind('/');
            item.Info.FileName = slash == std::string::npos ? m : m.substr(slash + 1);
            if (m_options.StorePath() != spNoPath && slash != std::string::npos) item.Info.StoredPath = m.substr(0, slash + 1);
            bool excluded = false;
            for (const auto& x : ExclusionMasks) excluded = excluded || x == item.Info.FileName;
            if (excluded || item.Info.FileName.find('*') != std::string::npos) continue;
            item.Password = m_password;
            m_disk[m_fileName].Items.push_back(item);
        }
    }
    std::string DirectoryFinding() override { return m_active ? Finding : std::string(); }
    std::vector<TItemProblem> TestItems() override {
        RequireOpen();
        Calls.push_back("TestItems");
        return TestProblems;
    }
    void ExtractFiles() override {
        RequireOpen();
        Calls.push_back("ExtractFiles(" + Settings() + ")");
    }
    void DeleteFiles() override {
        RequireOpen();
        Calls.push_back("DeleteFiles(" + Settings() + ")");
        auto& items = m_disk[m_fileName].Items;
        std::erase_if(items, [&](const TFakeItem& it) {
            const std::string full = it.Info.StoredPath + it.Info.FileName;
            for (const auto& x : ExclusionMasks)
                if (x == full) return false;
            for (const auto& m : FileMasks)
                if (m == "*.*" || m == full) return true;
            return false;
        });
    }
    // Records the indices and the settings; deleting removes the items of the indices that the exclusion
    // masks do not name.
    void ExtractItems(const std::vector<int32_t>& indices) override {
        RequireOpen();
        Calls.push_back("ExtractItems(" + Indices(indices) + " " + Settings() + ")");
    }
    void DeleteItems(const std::vector<int32_t>& indices) override {
        RequireOpen();
        Calls.push_back("DeleteItems(" + Indices(indices) + ")");
        auto& items = m_disk[m_fileName].Items;
        std::vector<TFakeItem> kept;
        for (size_t i = 0; i < items.size(); ++i) {
            const bool chosen = std::find(indices.begin(), indices.end(), int32_t(i)) != indices.end();
            bool excluded = false;
            for (const auto& x : ExclusionMasks) excluded = excluded || x == items[i].Info.StoredPath + items[i].Info.FileName;
            if (!chosen || excluded) kept.push_back(items[i]);
        }
        items = kept;
    }
    int32_t ItemCount() override { return m_active ? int32_t(m_disk[m_fileName].Items.size()) : 0; }
    bool ItemAt(int32_t index, TArchiveItemInfo& item) override {
        if (index < 0 || index >= ItemCount()) return false;
        item = m_disk[m_fileName].Items[size_t(index)].Info;
        return true;
    }
    static std::string Indices(const std::vector<int32_t>& indices) {
        std::string s;
        for (size_t i = 0; i < indices.size(); ++i) s += (i ? "," : "") + std::to_string(indices[i]);
        return s;
    }
    std::string Settings() const {
        std::string s = "masks=";
        for (size_t i = 0; i < FileMasks.size(); ++i) s += (i ? "|" : "") + FileMasks[i];
        s += " base=" + BaseDir + " overwrite=" + std::to_string(int(m_options.OverwriteMode())) +
             " dirs=" + std::to_string(m_options.CreateDirs()) + " recurse=" + std::to_string(m_options.Recurse());
        return s;
    }

    // Puts an item straight into the archive (as if another program had written it).
    static void Put(TFakeArchive& a, TArchiveItemInfo info, const std::string& password = "") {
        a.Items.push_back({std::move(info), password});
    }

private:
    const TFakeItem* CheckEntry() {
        RequireOpen();
        for (const auto& it : m_disk[m_fileName].Items)
            if (IsPasswordCheckEntry(it.Info.StoredPath, it.Info.FileName)) return &it;
        return nullptr;
    }
    void RequireOpen() const {
        if (!m_active) throw EDZVException(13, m_fileName);
    }
    bool Step(TArchiveItemInfo& item) {
        const auto& items = m_disk[m_fileName].Items;
        if (m_index >= items.size()) return false;
        item = items[m_index].Info;
        return true;
    }

    TFakeDisk& m_disk;
    std::string m_fileName, m_password;
    TDZVCompressionAlgorithm m_compression = caZLIB;
    TDZVCompressionLevel m_level = clFastest;
    TDZVCryptoAlgorithm m_crypto = caRijndael_128;
    TDZVOptions m_options;
    bool m_active = false;
    size_t m_index = 0;
};

}  // namespace sorvel::test
