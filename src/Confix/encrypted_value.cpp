/*
 * Wraps a setting's text in two rounds of AES with base64 between them, and unwraps it in the
 * reverse order. Both directions run each layer through passThrough, and a Crypto++ exception from
 * any layer becomes an empty result. One must undo exactly what the other does, so the two change
 * together.
 */
#include "Confix/encrypted_value.h"

#include "platform/system/text.h"

#include <cryptopp/aes.h>
#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>
#include <cryptopp/osrng.h>

namespace {

using Cipher = CryptoPP::CBC_Mode<CryptoPP::AES>;

constexpr std::size_t keyLength = 16;
constexpr std::size_t saltLength = 4;

std::string passThrough(CryptoPP::Filter&& filter, const std::string& bytes)
{
    filter.PutMessageEnd(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
    std::string result;
    CryptoPP::StringSink sink{result};
    filter.TransferAllTo(sink);
    return result;
}

std::string randomSalt()
{
    std::string salt(saltLength, '\0');
    CryptoPP::AutoSeededRandomPool{}.GenerateBlock(reinterpret_cast<CryptoPP::byte*>(salt.data()), salt.size());
    return salt;
}

std::wstring beforeTerminator(const std::wstring& text)
{
    return text.substr(0, text.find(L'\0'));
}

} // namespace

std::optional<std::string> CAESEncRegKey::encrypt(std::wstring_view value) const
{
    try {
        // The random bytes go first because CBC chains each block into the next: another first
        // block changes all that follow, though key and IV stay the same.
        const std::string inner = encryptBytes(randomSalt() + toStoredText(value));
        return encryptBytes(toUtf16Bytes(toWide(passThrough(CryptoPP::Base64Encoder{}, inner)) + L'\0'));
    } catch (const CryptoPP::Exception&) {
        return std::nullopt;
    }
}

std::optional<std::wstring> CAESEncRegKey::decrypt(const std::string& data) const
{
    try {
        const std::string base64 = lowBytes(beforeTerminator(fromUtf16Bytes(decryptBytes(data))));
        const std::string salted = decryptBytes(passThrough(CryptoPP::Base64Decoder{}, base64));
        // With less than that, substr would throw std::out_of_range, which the handler below does
        // not catch. Exactly 4 bytes are an empty text.
        if (salted.size() < saltLength)
            return std::nullopt;
        return beforeTerminator(fromStoredText(salted.substr(saltLength)));
    } catch (const CryptoPP::Exception&) {
        return std::nullopt;
    }
}

std::string CAESEncRegKey::encryptBytes(const std::string& bytes) const
{
    // A cipher object carries its chaining state along, so each call starts a new one from the IV.
    Cipher::Encryption cipher{key, keyLength, iv};
    return passThrough(CryptoPP::StreamTransformationFilter{cipher}, bytes);
}

std::string CAESEncRegKey::decryptBytes(const std::string& bytes) const
{
    Cipher::Decryption cipher{key, keyLength, iv};
    return passThrough(CryptoPP::StreamTransformationFilter{cipher}, bytes);
}

std::wstring cryptoLibraryVersionText()
{
    // 870 gives "8.7.0".
    const int version = CryptoPP::LibraryVersion();
    return L"Crypto++ " + std::to_wstring(version / 100) + L"." + std::to_wstring(version / 10 % 10) + L"." +
           std::to_wstring(version % 10);
}
