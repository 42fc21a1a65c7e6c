// A scripted stand-in for the archive engine: archives live in a map shared by the engines of one test
// (a marker file on disk stands for each), items keep the password they were stored with.
#pragma once
#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <utility>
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
    // What the last verb's request said (Options() too).
    std::vector<std::string> ExclusionMasks;
    std::vector<std::string> FileMasks;
    std::string BaseDir;
    bool ExtractCorrupted = true;
    bool InMemory = true, AdvancedNaming = false;
    TDZVSpanningMode Spanning = smSplitting;
    TDZVVolumeSize VolumeSize = vs700MB;
    std::shared_ptr<IDZVPrompt> PromptSet;
    std::string Finding;  // DirectoryFinding of every open archive
    // What the next verb reports besides its counts (failures, skipped items, cancelled, aborted); it is
    // used up by that verb. A test counts the selected files as its Total.
    TRunResult Outcome;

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
    TDZVOptions& Options() { return m_options; }
    void SetInMemory(bool v) override { InMemory = v; }
    void SetSpanningMode(TDZVSpanningMode m) override { Spanning = m; }
    void SetSpanningNaming(bool advanced, TDZVVolumeSize size) override {
        AdvancedNaming = advanced;
        VolumeSize = size;
    }
    void SetPrompt(std::shared_ptr<IDZVPrompt> p) override { PromptSet = std::move(p); }
    bool Active() const override { return m_active; }
    std::string ArchiveComment() const { return m_active ? m_disk[m_fileName].Comment : std::string(); }
    void SetArchiveComment(const std::string& c) {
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
    void AddFromString(const std::string& name, const std::string& text) {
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
    bool CheckItemPassword(const std::string& name, const std::string& password) {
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

    // The verbs record their request in the engine's old terms: a selection by masks as ...Files(...), one
    // by the list's items as ...Items(indices ...).
    // Adding enters each mask that names no directory as one item (its name part at the top with
    // spNoPath, the whole mask otherwise), unless the exclusion masks name it.
    TRunResult Add(const TAddRequest& request) override {
        RequireOpen();
        Take(request.Masks, request.Exclusions, request.BaseDir, request.Options);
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
        return TakeOutcome();
    }
    std::string DirectoryFinding() override { return m_active ? Finding : std::string(); }
    // Records the selection; the selected files (every one without masks or indices, never the check
    // entry) are the test's Total.
    TRunResult Test(const TTestRequest& request) override {
        RequireOpen();
        Calls.push_back("Test");
        const std::vector<bool> chosen = Chosen(request.Items);
        int32_t files = 0;
        const auto& items = m_disk[m_fileName].Items;
        for (size_t i = 0; i < items.size(); ++i)
            if (chosen[i] && !IsPasswordCheckEntry(items[i].Info.StoredPath, items[i].Info.FileName)) ++files;
        TRunResult result = TakeOutcome();
        result.Total = files;
        result.Done = files;
        return result;
    }
    TRunResult Extract(const TExtractRequest& request) override {
        RequireOpen();
        Take(request.Items.Masks, request.Items.Exclusions, request.TargetDir, request.Options);
        ExtractCorrupted = request.ExtractCorrupted;
        if (request.Items.Indices)
            Calls.push_back("ExtractItems(" + Indices(*request.Items.Indices) + " " + Settings() + ")");
        else
            Calls.push_back("ExtractFiles(" + Settings() + ")");
        return TakeOutcome();
    }
    // Deleting removes the chosen items that the exclusion masks do not name: those of the indices, or
    // every item a mask names exactly ("*.*": all).
    TRunResult Delete(const TDeleteRequest& request) override {
        RequireOpen();
        ExclusionMasks = request.Items.Exclusions;
        FileMasks = request.Items.Masks;
        if (request.Items.Indices)
            Calls.push_back("DeleteItems(" + Indices(*request.Items.Indices) + ")");
        else
            Calls.push_back("DeleteFiles(" + Settings() + ")");
        auto& items = m_disk[m_fileName].Items;
        const std::vector<bool> chosen = Chosen(request.Items);
        std::vector<TFakeItem> kept;
        for (size_t i = 0; i < items.size(); ++i)
            if (!chosen[i]) kept.push_back(items[i]);
        items = kept;
        return TakeOutcome();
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
    void Take(const std::vector<std::string>& masks, const std::vector<std::string>& exclusions,
              const std::string& base, const TDZVOptions& options) {
        FileMasks = masks;
        ExclusionMasks = exclusions;
        BaseDir = base;
        m_options = options;
    }
    TRunResult TakeOutcome() { return std::exchange(Outcome, TRunResult{}); }
    // The items a selection chooses: those of the indices, else those a mask names exactly ("*.*": all),
    // else (neither given) all; never one the exclusion masks name.
    std::vector<bool> Chosen(const TItemSelection& selection) {
        const auto& items = m_disk[m_fileName].Items;
        std::vector<bool> chosen(items.size(), false);
        for (size_t i = 0; i < items.size(); ++i) {
            const std::string full = items[i].Info.StoredPath + items[i].Info.FileName;
            if (selection.Indices)
                chosen[i] = std::find(selection.Indices->begin(), selection.Indices->end(), int32_t(i)) !=
                            selection.Indices->end();
            else if (selection.Masks.empty())
                chosen[i] = true;
            for (const auto& m : selection.Masks)
                chosen[i] = chosen[i] || (!selection.Indices && (m == "*.*" || m == full));
            for (const auto& x : selection.Exclusions) chosen[i] = chosen[i] && x != full;
        }
        return chosen;
    }
    const TFakeItem* CheckEntry() {
        RequireOpen();
        for (const auto& it : m_disk[m_fileName].Items)
            if (IsPasswordCheckEntry(it.Info.StoredPath, it.Info.FileName)) return &it;
        return nullptr;
    }
    void RequireOpen() const {
        if (!m_active) throw EDZVException(13, m_fileName);
    }

    TFakeDisk& m_disk;
    std::string m_fileName, m_password;
    TDZVCompressionAlgorithm m_compression = caZLIB;
    TDZVCompressionLevel m_level = clFastest;
    TDZVCryptoAlgorithm m_crypto = caRijndael_128;
    TDZVOptions m_options;
    bool m_active = false;
};

}  // namespace sorvel::test
