// The engine's exception: an error code (index of its message), the native error (the raise place) and
// the composed message "<archive>: <text> - Native error: 00013".
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvel {

// The native error of an item that is skipped rather than failed: a ZIP method this program does not read
// ("unsupported compression method 9 (Deflate64)").
constexpr int kNativeUnsupportedMethod = 55;

class EDZVException : public std::runtime_error {
public:
    // archiveFileName: the engine's FileName, empty when there is no engine or no name.
    explicit EDZVException(int nativeError, const std::string& archiveFileName = std::string());
    // args fill the message's "%s"/"%d" placeholders in order.
    EDZVException(int nativeError, const std::string& archiveFileName, const std::vector<std::string>& args);

    int ErrorCode() const { return m_errorCode; }
    int NativeError() const { return m_nativeError; }

    // The message table and the native-error mapping, exposed for tests and the application.
    static int ErrorCodeFor(int nativeError);
    static const char* MessageText(int errorCode);

private:
    int m_errorCode;
    int m_nativeError;
};

// The plain exception of invalid masks, of the spanning-mode setter and of ciphers.
class EDZVPlainError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace sorvel
