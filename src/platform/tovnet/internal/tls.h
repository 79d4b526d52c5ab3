#pragma once

#include <memory>
#include <string>

struct ssl_ctx_st;

namespace libtov::tovnet {

/// The settings of one side of TLS connections. Empty stands for plain TCP.
using TlsContext = std::shared_ptr<ssl_ctx_st>;

/// Trusts that one authority. Host names are not checked: it signs for one server, whose address may change.
bool makeClientContext(const std::string& caFile, TlsContext& context, std::string& error);

bool makeServerContext(const std::string& certificateFile, const std::string& keyFile, const std::string& password,
                       TlsContext& context, std::string& error);

/// Why the last OpenSSL call of this thread failed. Empties the thread's list of errors.
std::string takeOpenSslError();

} // namespace libtov::tovnet
