#pragma once

#include <optional>
#include <string>
#include <string_view>

/// The form that an encrypted setting has in the registry. With AES-128 in CBC mode and PKCS #7 padding, it is
///
///     AES(UTF-16LE with a terminator(Base64 in lines of 72(AES(4 random bytes + stored text))))
class CAESEncRegKey {
public:
    /// 16 bytes each, which must outlive this object.
    CAESEncRegKey(const unsigned char* key, const unsigned char* iv) : key{key}, iv{iv} {}

    /// Different bytes each time. Nothing when the system has no random numbers to give.
    std::optional<std::string> encrypt(std::wstring_view value) const;

    /// Nothing when the data is damaged or was made with another key.
    std::optional<std::wstring> decrypt(const std::string& data) const;

private:
    std::string encryptBytes(const std::string& bytes) const;
    std::string decryptBytes(const std::string& bytes) const;

    const unsigned char* key;
    const unsigned char* iv;
};

/// "Crypto++ 8.7.0": the library that is really linked.
std::wstring cryptoLibraryVersionText();
