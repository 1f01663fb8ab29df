#pragma once

// OpenSSL is not linked into the program: libssl and libcrypto would be mapped and set up at every
// start-up, while only secure connections (wss, rtmps) and the store's receipts use them. The
// functions of theirs that the platform calls are defined here instead, under OpenSSL's own names;
// each one opens the libraries on its first call (core::tlsLibrary()) and passes the call on.
// Should they be missing, each answers the way OpenSSL reports a failure (null, -1, 0), and the
// callers ask tlsLibrary().usableFor() first where a failure would go unexplained.
//
// One source of each room that calls OpenSSL includes this header (OpenSSLEntryPoints.cpp beside
// it), as each room of the test build is a library of its own. The definitions are weak, so that
// the program, which holds every room, keeps one of each, and hidden: a library loaded later (curl
// brings OpenSSL too) must never bind to these instead of OpenSSL's own. A function the platform
// starts calling is added to the list below (the program's link fails until it is); the compiler
// checks each one against OpenSSL's own declaration.

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstddef>

#include "platform/core/OnDemandLibraries.h"
#include "platform/core/TlsLibrary.h"

#define ORV_OPENSSL_ENTRY(failed, Result, name, parameters, arguments) \
    ORV_ON_DEMAND_WEAK_ENTRY(core::tlsLibrary(), failed, Result, name, parameters, arguments)

#pragma GCC visibility push(hidden)

ORV_OPENSSL_ENTRY(nullptr, const SSL_METHOD*, TLS_client_method, (), ())
// Asio's context names every method it can make one for.
ORV_OPENSSL_ENTRY(nullptr, const SSL_METHOD*, TLS_server_method, (), ())
ORV_OPENSSL_ENTRY(nullptr, const SSL_METHOD*, TLS_method, (), ())
ORV_OPENSSL_ENTRY(nullptr, SSL_CTX*, SSL_CTX_new, (const SSL_METHOD* method), (method))
ORV_OPENSSL_ENTRY(, void, SSL_CTX_free, (SSL_CTX* ctx), (ctx))
ORV_OPENSSL_ENTRY(0, long, SSL_CTX_ctrl, (SSL_CTX* ctx, int cmd, long larg, void* parg), (ctx, cmd, larg, parg))
ORV_OPENSSL_ENTRY(0, uint64_t, SSL_CTX_set_options, (SSL_CTX* ctx, uint64_t options), (ctx, options))
ORV_OPENSSL_ENTRY(0, int, SSL_CTX_set_default_verify_paths, (SSL_CTX* ctx), (ctx))
ORV_OPENSSL_ENTRY(, void, SSL_CTX_set_verify, (SSL_CTX* ctx, int mode, SSL_verify_cb callback), (ctx, mode, callback))
ORV_OPENSSL_ENTRY(nullptr, SSL_verify_cb, SSL_CTX_get_verify_callback, (const SSL_CTX* ctx), (ctx))
ORV_OPENSSL_ENTRY(nullptr, SSL*, SSL_new, (SSL_CTX* ctx), (ctx))
ORV_OPENSSL_ENTRY(, void, SSL_free, (SSL* ssl), (ssl))
ORV_OPENSSL_ENTRY(0, long, SSL_ctrl, (SSL* ssl, int cmd, long larg, void* parg), (ssl, cmd, larg, parg))
ORV_OPENSSL_ENTRY(0, int, SSL_set_fd, (SSL* ssl, int fd), (ssl, fd))
ORV_OPENSSL_ENTRY(, void, SSL_set_bio, (SSL* ssl, BIO* rbio, BIO* wbio), (ssl, rbio, wbio))
ORV_OPENSSL_ENTRY(0, int, SSL_set1_host, (SSL* ssl, const char* hostname), (ssl, hostname))
ORV_OPENSSL_ENTRY(, void, SSL_set_verify, (SSL* ssl, int mode, SSL_verify_cb callback), (ssl, mode, callback))
ORV_OPENSSL_ENTRY(0, int, SSL_get_verify_mode, (const SSL* ssl), (ssl))
ORV_OPENSSL_ENTRY(0, int, SSL_set_ex_data, (SSL* ssl, int idx, void* data), (ssl, idx, data))
ORV_OPENSSL_ENTRY(nullptr, void*, SSL_get_ex_data, (const SSL* ssl, int idx), (ssl, idx))
ORV_OPENSSL_ENTRY(-1, int, SSL_get_ex_data_X509_STORE_CTX_idx, (), ())
ORV_OPENSSL_ENTRY(-1, int, SSL_connect, (SSL* ssl), (ssl))
ORV_OPENSSL_ENTRY(-1, int, SSL_accept, (SSL* ssl), (ssl))
ORV_OPENSSL_ENTRY(-1, int, SSL_read, (SSL* ssl, void* buf, int num), (ssl, buf, num))
ORV_OPENSSL_ENTRY(-1, int, SSL_write, (SSL* ssl, const void* buf, int num), (ssl, buf, num))
ORV_OPENSSL_ENTRY(-1, int, SSL_shutdown, (SSL* ssl), (ssl))
ORV_OPENSSL_ENTRY(0, int, SSL_get_shutdown, (const SSL* ssl), (ssl))
ORV_OPENSSL_ENTRY(SSL_ERROR_SSL, int, SSL_get_error, (const SSL* ssl, int ret), (ssl, ret))

ORV_OPENSSL_ENTRY(0, int, BIO_new_bio_pair, (BIO** bio1, size_t writebuf1, BIO** bio2, size_t writebuf2),
                  (bio1, writebuf1, bio2, writebuf2))
ORV_OPENSSL_ENTRY(0, int, BIO_free, (BIO* bio), (bio))
ORV_OPENSSL_ENTRY(0, long, BIO_ctrl, (BIO* bio, int cmd, long larg, void* parg), (bio, cmd, larg, parg))
ORV_OPENSSL_ENTRY(0, size_t, BIO_ctrl_pending, (BIO* bio), (bio))
ORV_OPENSSL_ENTRY(-1, int, BIO_read, (BIO* bio, void* data, int dlen), (bio, data, dlen))
ORV_OPENSSL_ENTRY(-1, int, BIO_write, (BIO* bio, const void* data, int dlen), (bio, data, dlen))
ORV_OPENSSL_ENTRY(, void, CRYPTO_free, (void* ptr, const char* file, int line), (ptr, file, line))
ORV_OPENSSL_ENTRY(0, unsigned long, ERR_get_error, (), ())
ORV_OPENSSL_ENTRY(, void, ERR_clear_error, (), ())
ORV_OPENSSL_ENTRY(nullptr, const char*, ERR_lib_error_string, (unsigned long e), (e))
ORV_OPENSSL_ENTRY(nullptr, const char*, ERR_reason_error_string, (unsigned long e), (e))
ORV_OPENSSL_ENTRY(nullptr, X509*, X509_STORE_CTX_get_current_cert, (const X509_STORE_CTX* ctx), (ctx))
ORV_OPENSSL_ENTRY(0, int, X509_STORE_CTX_get_error_depth, (const X509_STORE_CTX* ctx), (ctx))
ORV_OPENSSL_ENTRY(nullptr, void*, X509_STORE_CTX_get_ex_data, (const X509_STORE_CTX* ctx, int idx), (ctx, idx))
ORV_OPENSSL_ENTRY(0, int, X509_check_host, (X509* x, const char* chk, size_t chklen, unsigned int flags, char** peername),
                  (x, chk, chklen, flags, peername))
ORV_OPENSSL_ENTRY(0, int, X509_check_ip_asc, (X509* x, const char* address, unsigned int flags), (x, address, flags))
ORV_OPENSSL_ENTRY(nullptr, const EVP_MD*, EVP_sha256, (), ())
ORV_OPENSSL_ENTRY(nullptr, unsigned char*, HMAC,
                  (const EVP_MD* evp_md, const void* key, int key_len, const unsigned char* data, size_t data_len,
                   unsigned char* md, unsigned int* md_len),
                  (evp_md, key, key_len, data, data_len, md, md_len))

// Without the library the text is empty rather than left as it was.
extern "C" __attribute__((weak)) void ERR_error_string_n(unsigned long e, char* buf, size_t len) {
    static const auto entry = reinterpret_cast<decltype(&::ERR_error_string_n)>(core::tlsLibrary().symbol("ERR_error_string_n"));
    if (entry) return entry(e, buf, len);
    if (buf && len > 0) buf[0] = '\0';
}

#pragma GCC visibility pop

#undef ORV_OPENSSL_ENTRY
