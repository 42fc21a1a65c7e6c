/*
 * Chooses a decoder by method code and gives method names for messages. MakeZipDecoder maps
 * stored, deflated, bzip2 and LZMA data to their decoders, passing PlainSize to the two that bound
 * their buffers by it. IsReadableZipMethod accepts the same four codes. The name table serves
 * ZipMethodDescription and ZipMethodName.
 */
#include "coding/ZipMethods.h"

namespace sorvel {

namespace {

struct TMethodName {
    uint16_t Method;
    const char* Name;
};

// The method codes of PKWARE's application note.
constexpr TMethodName kMethodNames[] = {
    {0, "Stored"},        {1, "Shrunk"},     {2, "Reduced"},    {3, "Reduced"},        {4, "Reduced"},
    {5, "Reduced"},       {6, "Imploded"},   {7, "Tokenized"},  {8, "Deflate"},         {9, "Deflate64"},
    {10, "DCL Imploded"}, {12, "BZIP2"},     {14, "LZMA"},      {16, "CMPSC"},         {18, "TERSE"},
    {19, "LZ77"},         {20, "Zstandard"}, {93, "Zstandard"}, {94, "MP3"},           {95, "XZ"},
    {96, "JPEG"},         {97, "WavPack"},   {98, "PPMd"},      {99, "AES encrypted"},
};

class TStoredCopy final : public TZipDecoder {
public:
    bool Decode(const uint8_t* Data, size_t Size, const TZipEmit& Emit) override {
        // Empty input succeeds without calling Emit.
        return Size == 0 || Emit(Data, Size);
    }
};

}  // namespace

std::unique_ptr<TZipDecoder> MakeZipDecoder(uint16_t Method, uint64_t PlainSize) {
    switch (Method) {
        case kZipMethodStored: return std::make_unique<TStoredCopy>();
        case kZipMethodDeflated: return MakeZipInflater(PlainSize);
        case kZipMethodBzip2: return MakeZipBzip2Decoder();
        case kZipMethodLzma: return MakeZipLzmaDecoder(PlainSize);
        // Any other code, 99 included, gives nullptr.
        default: return nullptr;
    }
}

// Must list the same codes as the switch in MakeZipDecoder.
bool IsReadableZipMethod(uint16_t Method) {
    return Method == kZipMethodStored || Method == kZipMethodDeflated || Method == kZipMethodBzip2 ||
           Method == kZipMethodLzma;
}

namespace {
const char* KnownName(uint16_t Method) {
    // The first match wins. Codes 2 to 5 share one name, as do 20 and 93.
    for (const TMethodName& m : kMethodNames)
        if (m.Method == Method) return m.Name;
    return nullptr;
}
}  // namespace

std::string ZipMethodDescription(uint16_t Method) {
    const char* name = KnownName(Method);
    // For example, 9 gives "9 (Deflate64)" and 11 gives "11".
    return std::to_string(Method) + (name ? std::string(" (") + name + ")" : std::string());
}

std::string ZipMethodName(uint16_t Method) {
    const char* name = KnownName(Method);
    return name ? std::string(name) : "method " + std::to_string(Method);
}

}  // namespace sorvel
