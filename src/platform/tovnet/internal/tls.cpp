#include "platform/tovnet/internal/tls.h"

#include "platform/system/failure.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <system_error>

namespace libtov::tovnet {
namespace {

/// For TLS 1.2: a key exchange with forward secrecy, and authenticated encryption. TLS 1.3 has nothing else.
constexpr const char* tls12Ciphers = "ECDHE+AESGCM:ECDHE+CHACHA20:!PSK:!aNULL";

bool makeContext(const SSL_METHOD* method, TlsContext& context, std::string& error)
{
    ERR_clear_error();
    context.reset(SSL_CTX_new(method), SSL_CTX_free);
    if (!context || !SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION) ||
        !SSL_CTX_set_cipher_list(context.get(), tls12Ciphers))
        return fail(error, "Cannot set up TLS: " + takeOpenSslError());
    // Connections last for hours and are never resumed.
    SSL_CTX_set_session_cache_mode(context.get(), SSL_SESS_CACHE_OFF);
    SSL_CTX_set_num_tickets(context.get(), 0);
    SSL_CTX_set_options(context.get(), SSL_OP_NO_TICKET | SSL_OP_NO_RENEGOTIATION);
    return true;
}

bool failToLoad(const std::string& what, const std::string& file, std::string& error)
{
    return fail(error, "Cannot load the " + what + " \"" + file + "\": " + takeOpenSslError());
}

bool loadKey(SSL_CTX* context, const std::string& file, std::string password)
{
    // Given a pass phrase, even an empty one, OpenSSL does not ask for it on the terminal.
    SSL_CTX_set_default_passwd_cb_userdata(context, password.data());
    const bool loaded = SSL_CTX_use_PrivateKey_file(context, file.c_str(), SSL_FILETYPE_PEM) == 1;
    SSL_CTX_set_default_passwd_cb_userdata(context, nullptr);
    return loaded;
}

} // namespace

bool makeClientContext(const std::string& caFile, TlsContext& context, std::string& error)
{
    if (!makeContext(TLS_client_method(), context, error))
        return false;
    SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
    return SSL_CTX_load_verify_file(context.get(), caFile.c_str()) == 1 || failToLoad("CA certificate", caFile, error);
}

bool makeServerContext(const std::string& certificateFile, const std::string& keyFile, const std::string& password,
                       TlsContext& context, std::string& error)
{
    if (!makeContext(TLS_server_method(), context, error))
        return false;
    // The key goes first: a certificate that does not match then displaces it, which the last step reports.
    if (!loadKey(context.get(), keyFile, password))
        return failToLoad("server key", keyFile, error);
    if (SSL_CTX_use_certificate_chain_file(context.get(), certificateFile.c_str()) != 1)
        return failToLoad("server certificate", certificateFile, error);
    const bool matching = SSL_CTX_check_private_key(context.get()) == 1;
    ERR_clear_error();
    return matching ||
           fail(error, "The server key \"" + keyFile + "\" does not match the certificate \"" + certificateFile + '"');
}

std::string takeOpenSslError()
{
    const auto code = ERR_get_error();
    ERR_clear_error();
    if (ERR_SYSTEM_ERROR(code))
        return std::generic_category().message(ERR_GET_REASON(code));
    const char* reason = ERR_reason_error_string(code);
    return reason ? reason : "unknown error";
}

} // namespace libtov::tovnet
