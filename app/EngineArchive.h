// The application's engine interface bound to the archive engine object TDidoZovuvora.
#pragma once
#include "app/ArchiveEngine.h"
#include "engine/DidoZovuvora.h"

namespace sorvel {

class TEngineArchive final : public IArchiveEngine {
public:
    TEngineArchive();
    ~TEngineArchive() override;
    TEngineArchive(const TEngineArchive&) = delete;
    TEngineArchive& operator=(const TEngineArchive&) = delete;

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
    void SetInMemory(bool v) override { m_engine.SetInMemory(v); }
    void SetSpanningMode(TDZVSpanningMode m) override { m_engine.SetSpanningMode(m); }
    void SetSpanningNaming(bool advancedNaming, TDZVVolumeSize volumeSize) override;
    void SetPrompt(std::shared_ptr<IDZVPrompt> prompt) override { m_engine.SetPrompt(std::move(prompt)); }
    bool Active() const override { return m_engine.Active(); }

    void OpenArchive(uint16_t mode) override { m_engine.OpenArchive(mode); }
    void CloseArchive() override { m_engine.CloseArchive(); }
    TRunResult Extract(const TExtractRequest& request) override;
    TRunResult Add(const TAddRequest& request) override;
    TRunResult Delete(const TDeleteRequest& request) override;
    TRunResult Test(const TTestRequest& request) override;
    int32_t ItemCount() override;
    bool ItemAt(int32_t index, TArchiveItemInfo& item) override;
    void CreateTaggedArchive() override { sorvel::CreateTaggedArchive(m_engine); }
    void CreateZipArchive() override { sorvel::CreateZipArchive(m_engine); }
    TOpenedArchive OpenExisting(uint16_t mode, IArchivePasswordSource& passwords) override {
        // The window shows first; an encrypted item asks for its password when it is read.
        return sorvel::OpenArchive(m_engine, mode, TOpenPurpose::Reading, passwords);
    }
    std::string DirectoryFinding() override;
    TUsedAlgorithms UsedAlgorithms() override { return sorvel::UsedAlgorithms(m_engine); }
    TArchiveFacts Facts() override { return ArchiveFacts(m_engine, m_engine.FileName()); }

private:
    // The engine's events reach this object's callbacks through one observer, set when it is made; a
    // question without a callback is asked by the engine's own prompt.
    class TObserver;
    // The item that the engine began last, as ItemAt hands it out.
    TArchiveItemInfo CurrentItem();

    std::string m_currentItem;  // its stored name
    TDZVArchiveItem m_item;     // ItemAt's, kept so that its strings keep their room from call to call
    TDidoZovuvora m_engine;     // last: it goes first, while what its observer reaches is still there
};

}  // namespace sorvel
