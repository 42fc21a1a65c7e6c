// The application's engine interface bound to the archive engine object TDidoZovuvora.
#pragma once
#include "app/ArchiveEngine.h"
#include "engine/DidoZovuvora.h"

namespace sorvel {

class TEngineArchive final : public IArchiveEngine {
public:
    TEngineArchive();

    // The engine object itself, for the window layer's prompt set-up and for tests.
    TDidoZovuvora& Engine() { return m_engine; }

    std::string FileName() const override { return m_engine.FileName(); }
    void SetFileName(const std::string& name) override { m_engine.SetFileName(name); }
    std::string Password() const override { return m_engine.Password(); }
    void SetPassword(const std::string& password) override { m_engine.SetPassword(password); }
    TDZVCompressionAlgorithm CompressionAlgorithm() const override { return m_engine.CompressionAlgorithm(); }
    void SetCompressionAlgorithm(TDZVCompressionAlgorithm a) override { m_engine.SetCompressionAlgorithm(a); }
    TDZVCompressionLevel CompressionLevel() const override { return m_engine.CompressionLevel(); }
    void SetCompressionLevel(TDZVCompressionLevel l) override { m_engine.SetCompressionLevel(l); }
    TDZVCryptoAlgorithm CryptoAlgorithm() const override { return m_engine.CryptoAlgorithm(); }
    void SetCryptoAlgorithm(TDZVCryptoAlgorithm a) override { m_engine.SetCryptoAlgorithm(a); }
    TDZVOptions& Options() override { return m_engine.Options(); }
    void SetExclusionMasks(const std::vector<std::string>& masks) override { m_engine.SetExclusionMasks(masks); }
    void SetFileMasks(const std::vector<std::string>& masks) override { m_engine.SetFileMasks(masks); }
    void SetBaseDir(const std::string& dir) override { m_engine.SetBaseDir(dir); }
    void SetExtractCorruptedFiles(bool v) override { m_engine.SetExtractCorruptedFiles(v); }
    void SetInMemory(bool v) override { m_engine.SetInMemory(v); }
    void SetSpanningMode(TDZVSpanningMode m) override { m_engine.SetSpanningMode(m); }
    void SetSpanningNaming(bool advancedNaming, TDZVVolumeSize volumeSize) override;
    void SetPrompt(std::shared_ptr<IDZVPrompt> prompt) override { m_engine.SetPrompt(std::move(prompt)); }
    bool Active() const override { return m_engine.Active(); }
    std::string ArchiveComment() const override { return m_engine.ArchiveComment(); }
    void SetArchiveComment(const std::string& c) override { m_engine.SetArchiveComment(c); }

    void OpenArchive(uint16_t mode) override { m_engine.OpenArchive(mode); }
    void CloseArchive() override { m_engine.CloseArchive(); }
    void AddFromString(const std::string& storedName, const std::string& text) override;
    bool FindFirst(const std::string& mask, TArchiveItemInfo& item, int searchAttr) override;
    bool FindNext(TArchiveItemInfo& item) override;
    bool CheckItemPassword(const std::string& storedName, const std::string& password) override;
    void AddFiles() override;
    void ExtractFiles() override;
    void DeleteFiles() override;
    void ExtractItems(const std::vector<int32_t>& indices) override;
    void DeleteItems(const std::vector<int32_t>& indices) override;
    int32_t ItemCount() override;
    bool ItemAt(int32_t index, TArchiveItemInfo& item) override;
    void CreateTaggedArchive() override { sorvel::CreateTaggedArchive(m_engine); }
    void CreateZipArchive() override { sorvel::CreateZipArchive(m_engine); }
    TOpenedArchive OpenExisting(uint16_t mode, IArchivePasswordSource& passwords) override {
        // The window shows first; an encrypted item asks for its password when it is read.
        return sorvel::OpenArchive(m_engine, mode, TOpenPurpose::Reading, passwords);
    }
    std::string DirectoryFinding() override;
    std::vector<TItemProblem> TestItems() override;
    TUsedAlgorithms UsedAlgorithms() override { return sorvel::UsedAlgorithms(m_engine); }
    TArchiveFacts Facts() override { return ArchiveFacts(m_engine, m_engine.FileName()); }

private:
    // The engine asks its own questions unless the application handles them: its events are set from
    // this object's handlers before every operation.
    void WireQuestions();
    // The item that the engine began last, as FindFirst hands it out.
    TArchiveItemInfo CurrentItem();

    TDidoZovuvora m_engine;
    std::string m_currentItem;     // its stored name
    bool m_passwordSkipped = false;
    TDZVArchiveItem m_search;  // the engine's search record between FindFirst and FindNext
    TDZVArchiveItem m_item;    // ItemAt's, kept so that its strings keep their room from call to call
};

}  // namespace sorvel
