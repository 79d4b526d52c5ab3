#include "Postrel/file_encryption.h"

#include "Postrel/work.h"
#include "platform/system/files.h"
#include "platform/system/text.h"

#include <cryptopp/default.h>
#include <cryptopp/files.h>

namespace fs = std::filesystem;

namespace {

template <class Filter>
bool transformFile(const fs::path& source, const fs::path& target, std::wstring_view passPhrase, std::wstring& error)
{
    return attempt(error, [&] {
        constexpr bool pumpAtOnce = false;
        CryptoPP::FileSource input{source.c_str(), pumpAtOnce};
        DraftFile draft{target};
        if (draft.path().empty())
            throw CryptoPP::FileSink::OpenErr{target};
        input.Attach(new Filter{lowBytes(passPhrase).c_str(), new CryptoPP::FileSink{draft.path().c_str()}});
        input.PumpAll();
        return draft.commit(error);
    });
}

} // namespace

bool encryptFile(const fs::path& source, const fs::path& target, std::wstring_view passPhrase, std::wstring& error)
{
    return transformFile<CryptoPP::DefaultEncryptorWithMAC>(source, target, passPhrase, error);
}

bool decryptFile(const fs::path& source, const fs::path& target, std::wstring_view passPhrase, std::wstring& error)
{
    return transformFile<CryptoPP::DefaultDecryptorWithMAC>(source, target, passPhrase, error);
}
