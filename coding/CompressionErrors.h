// Exceptions of the block codecs. They never leave the dispatch functions (CompressBuffer/DecompressBuffer
// turn them into False); the traditional-ZIP reader raises EDecompressionError from its own inflate calls.
#pragma once
#include <stdexcept>
#include <string>

namespace sorvel {

class EZlibError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class ECompressionError : public EZlibError {
public:
    ECompressionError() : EZlibError("error") {}
};
class EDecompressionError : public EZlibError {
public:
    EDecompressionError() : EZlibError("error") {}
};

class EBZip2Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // bzip2's internal consistency failure: "Compression Error <n>".
    static EBZip2Error Internal(int errorNumber) {
        return EBZip2Error("Compression Error " + std::to_string(errorNumber));
    }
};
class EBZCompressionError : public EBZip2Error {
public:
    explicit EBZCompressionError(int code) : EBZip2Error("error " + std::to_string(code)) {}
};
class EBZDecompressionError : public EBZip2Error {
public:
    explicit EBZDecompressionError(int code) : EBZip2Error("error " + std::to_string(code)) {}
};

}  // namespace sorvel
