/*
 * Gives the component its defaults, the fastest level and ZLIB, and keeps the base archiver's
 * method code in step with the algorithm. A change of algorithm recomputes the code, and
 * compression mode 0 gives the stored method whatever the algorithm is.
 */
#include "engine/DidoZovuvora.h"

#include "format/FormatConstants.h"

namespace sorvel {

TDidoZovuvora::TDidoZovuvora() {
    SetCompressionLevel(clFastest);
    m_compressionAlgorithm = caZLIB;
    // The base constructor could not reach this class's rule.
    UpdateMethodCode();
}

TDidoZovuvora::~TDidoZovuvora() { CloseArchive(); }

void TDidoZovuvora::SetCompressionAlgorithm(TDZVCompressionAlgorithm Value) {
    m_compressionAlgorithm = Value;
    UpdateMethodCode();
}

void TDidoZovuvora::UpdateMethodCode() {
    if (CompressionMode() == 0) {
        SetMethodCode(kMethodStored);
        return;
    }
    switch (m_compressionAlgorithm) {
        case caBZIP: SetMethodCode(kMethodBZIP); break;
        case caPPM: SetMethodCode(kMethodPPM); break;
        default: SetMethodCode(kMethodZLIB); break;
    }
}

}  // namespace sorvel
