// The archive engine component: TBaseArchiver with the published compression and crypto algorithms.
// The one header applications include.
#pragma once
#include "coding/Compression.h"
#include "coding/Encryption.h"
#include "engine/BaseArchiver.h"
#include "engine/Version.h"
#include "format/ArchiveItem.h"
#include "format/Errors.h"

namespace sorvel {

class TDidoZovuvora : public TBaseArchiver {
public:
    TDidoZovuvora();
    ~TDidoZovuvora() override;

    TDZVCompressionAlgorithm CompressionAlgorithm() const { return m_compressionAlgorithm; }
    void SetCompressionAlgorithm(TDZVCompressionAlgorithm Value);
    TDZVCryptoAlgorithm CryptoAlgorithm() const { return m_cryptoAlgorithm; }
    void SetCryptoAlgorithm(TDZVCryptoAlgorithm Value) { m_cryptoAlgorithm = Value; }

protected:
    // Mode 0 -> 255; otherwise caZLIB 254, caBZIP 253, caPPM 252.
    void UpdateMethodCode() override;
    TDZVCompressionAlgorithm ItemCompressionAlgorithm() const override { return m_compressionAlgorithm; }
    TDZVCryptoAlgorithm ItemCryptoAlgorithm() const override { return m_cryptoAlgorithm; }

private:
    TDZVCompressionAlgorithm m_compressionAlgorithm = caZLIB;
    TDZVCryptoAlgorithm m_cryptoAlgorithm = caRijndael_128;
};

}  // namespace sorvel
