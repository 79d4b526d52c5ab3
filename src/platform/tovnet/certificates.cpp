/*
 * Makes two RSA keys with X.509 certificates through OpenSSL and saves them as PEM text. The
 * authority comes first and signs itself; the server's certificate then takes its issuer name, key
 * identifier and signature from it. Both are complete in memory before the folder is touched, so a
 * failure while making them leaves the disk as it was. OpenSSL failures travel as exceptions up to
 * make_certificate_pair, which turns them into error text, while file failures come back as false
 * with a reason.
 */
#include "platform/tovnet/certificates.h"

#include "platform/system/failure.h"
#include "platform/system/files.h"
#include "platform/system/text.h"
#include "platform/tovnet/internal/tls.h"

#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <span>
#include <stdexcept>

namespace libtov::tovnet {
namespace {

constexpr unsigned keyBits = 2048;
// This gives 10950 days, a little short of 30 calendar years, as leap days are not counted.
constexpr int daysValid = 30 * 365;
constexpr int daysBackDated = 1; // A client's clock may be behind the server's.

struct Extension {
    int id;
    const char* value;
};

// With pathlen:0 the authority may sign end certificates, but no further authority below it.
constexpr Extension authorityExtensions[] = {
    {NID_basic_constraints, "critical,CA:TRUE,pathlen:0"},
    {NID_key_usage, "critical,keyCertSign,cRLSign"},
    {NID_subject_key_identifier, "hash"},
};

constexpr Extension serverExtensions[] = {
    {NID_basic_constraints, "critical,CA:FALSE"},
    {NID_key_usage, "critical,digitalSignature,keyEncipherment"},
    {NID_ext_key_usage, "serverAuth"},
    {NID_subject_key_identifier, "hash"},
    {NID_authority_key_identifier, "keyid:always"},
};

template <class Object>
using Owned = std::unique_ptr<Object, void (*)(Object*)>;

struct Identity {
    Owned<EVP_PKEY> key;
    Owned<X509> certificate;
};

void require(bool succeeded)
{
    if (!succeeded)
        throw std::runtime_error{takeOpenSslError()};
}

void describe(X509* certificate, const char* name)
{
    std::uint64_t serial = 0;
    // RAND_bytes can return -1 on failure, which would pass as true, hence the comparison with 1.
    require(RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial) == 1);
    // Setting the lowest bit keeps the serial number from being zero: 0 becomes 1, 6 becomes 7,
    // and 7 stays.
    require(ASN1_INTEGER_set_uint64(X509_get_serialNumber(certificate), serial | 1));
    require(X509_set_version(certificate, X509_VERSION_3));
    require(X509_time_adj_ex(X509_getm_notBefore(certificate), -daysBackDated, 0, nullptr));
    require(X509_time_adj_ex(X509_getm_notAfter(certificate), daysValid, 0, nullptr));
    require(X509_NAME_add_entry_by_NID(X509_get_subject_name(certificate), NID_commonName, MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>(name), -1, -1, 0));
}

// The certificate must already have its subject and public key: a self-signed one reads its issuer
// name from itself, and "hash" is computed from the key. The signature comes last because it
// covers everything set before it.
void sign(X509* certificate, std::span<const Extension> extensions, const Identity& issuer)
{
    require(X509_set_issuer_name(certificate, X509_get_subject_name(issuer.certificate.get())));
    X509V3_CTX context{};
    X509V3_set_ctx(&context, issuer.certificate.get(), certificate, nullptr, nullptr, 0);
    for (const auto& [id, value] : extensions) {
        // X509_add_ext stores a copy, so this one is freed at the end of each pass.
        const Owned<X509_EXTENSION> extension{X509V3_EXT_conf_nid(nullptr, &context, id, value), X509_EXTENSION_free};
        require(extension && X509_add_ext(certificate, extension.get(), -1));
    }
    require(X509_sign(certificate, issuer.key.get(), EVP_sha256()) > 0);
}

/// Without an issuer the certificate signs itself.
Identity makeIdentity(const char* name, std::span<const Extension> extensions, const Identity* issuer)
{
    Identity made{{EVP_RSA_gen(keyBits), EVP_PKEY_free}, {X509_new(), X509_free}};
    require(made.key && made.certificate && X509_set_pubkey(made.certificate.get(), made.key.get()));
    describe(made.certificate.get(), name);
    sign(made.certificate.get(), extensions, issuer ? *issuer : made);
    return made;
}

template <class Write>
std::string pemText(Write write)
{
    const Owned<BIO> memory{BIO_new(BIO_s_mem()), BIO_free_all};
    require(memory && write(memory.get()));
    char* text = nullptr;
    // The bytes belong to the BIO and have no terminating zero, so they are copied out by size
    // before it is freed.
    const auto size = BIO_get_mem_data(memory.get(), &text);
    return std::string(text, size);
}

bool save(const Identity& identity, const std::filesystem::path& certificateFile, const std::filesystem::path& keyFile,
          std::wstring& error)
{
    const auto certificate = pemText([&](BIO* out) { return PEM_write_bio_X509(out, identity.certificate.get()); });
    const auto key = pemText([&](BIO* out) {
        return PEM_write_bio_PrivateKey(out, identity.key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    // The key goes first: if it cannot be saved, the certificate file is not touched.
    return replacePrivateFile(keyFile, key, error) && writeFile(certificateFile, certificate, error);
}

} // namespace

bool make_certificate_pair(const std::filesystem::path& folder, std::string& error)
{
    try {
        const Identity authority = makeIdentity("Trelna Certificate Authority", authorityExtensions, nullptr);
        const Identity server = makeIdentity("Trelna Server", serverExtensions, &authority);
        std::wstring reason;
        return (createPrivateFolder(folder, reason) &&
                save(authority, folder / ca_cert_file, folder / ca_key_file, reason) &&
                save(server, folder / server_cert_file, folder / server_key_file, reason)) ||
               fail(error, "Cannot save the certificates: " + toNarrow(reason));
    } catch (const std::runtime_error& failure) {
        return fail(error, std::string{"Cannot make the certificates: "} + failure.what());
    }
}

} // namespace libtov::tovnet

std::wstring getOpenSslVersionText()
{
    return toWide(OpenSSL_version(OPENSSL_VERSION));
}
