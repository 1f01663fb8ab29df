// WebSocket connections over TLS (wss URLs): making one, its errors and its TLS handshake.

#include "platform/core/WebSocketTaskTls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "platform/core/OnDemandLibraries.h"
#include "platform/core/TlsLibrary.h"

namespace core {

namespace websocketconnection {

namespace ssl = asio::ssl;

namespace {

ssl::context& tlsContext() {
    static ssl::context* context = [] {
        auto* c = new ssl::context(ssl::context::tls_client);
        c->set_default_verify_paths();
        c->set_verify_mode(ssl::verify_peer);
        return c;
    }();
    return *context;
}

} // namespace

std::shared_ptr<Connection<TlsTransport>> TlsTransport::make(const std::shared_ptr<WebSocketTask::Impl>& impl) {
    return std::make_shared<Connection<TlsTransport>>(impl, *impl->ioc, tlsContext());
}

URLError TlsTransport::error(const beast::error_code& ec, bool opened) {
    using Code = URLError::Code;
    if (ec.category() == asio::error::get_ssl_category()) {
        const bool untrusted = ERR_GET_REASON(static_cast<unsigned long>(ec.value())) == SSL_R_CERTIFICATE_VERIFY_FAILED;
        return URLError::make(untrusted ? Code::serverCertificateUntrusted : Code::secureConnectionFailed, !opened,
                              ec.message());
    }
    if (ec == ssl::error::stream_truncated) return URLError::make(Code::networkConnectionLost, false, ec.message());
    return errorFor(ec, opened);
}

// OpenSSL may finish its side of the handshake before it reads the peer's answer, so a peer that
// speaks no TLS is only noticed at the WebSocket handshake, as a truncated TLS stream.
URLError TlsTransport::handshakeError(const beast::error_code& ec) {
    if (ec == ssl::error::stream_truncated || ec.category() == asio::error::get_ssl_category()) {
        return URLError::make(URLError::Code::secureConnectionFailed, true, ec.message());
    }
    return error(ec, false);
}

awaitable<std::optional<URLError>> TlsTransport::secure(Stream& tls, const URL& url) {
    if (!SSL_set_tlsext_host_name(tls.native_handle(), url.host().c_str())) {
        co_return URLError::make(URLError::Code::secureConnectionFailed, true, "cannot set the server name");
    }
    tls.set_verify_callback(ssl::host_name_verification(url.host()));
    beast::error_code ec;
    co_await tls.async_handshake(ssl::stream_base::client, asio::redirect_error(use_awaitable, ec));
    if (!ec) co_return std::nullopt;
    URLError error = TlsTransport::error(ec, false);
    if (error.code != URLError::Code::serverCertificateUntrusted && error.code != URLError::Code::cancelled &&
        error.code != URLError::Code::timedOut) {
        error = URLError::make(URLError::Code::secureConnectionFailed, true, ec.message());
    }
    co_return error;
}

} // namespace websocketconnection

void openTlsWebSocket(const std::shared_ptr<WebSocketTask::Impl>& impl) {
    using websocketconnection::Connection;
    using websocketconnection::TlsTransport;
    // The TLS context is made of the library's own: without it there is no secure connection.
    if (!tlsLibrary().usableFor("secure connections")) {
        return impl->failed(URLError::make(URLError::Code::secureConnectionFailed, true, "the TLS library cannot be opened"));
    }
    boost::asio::co_spawn(*impl->ioc, Connection<TlsTransport>::run(impl), boost::asio::detached);
}

} // namespace core
