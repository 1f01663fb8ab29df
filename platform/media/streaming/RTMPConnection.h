#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/media/streaming/StreamingError.h"

namespace media {

class RTMPStream;

// A connection to an RTMP server (rtmp, or rtmps over TLS with the server's name checked) for
// publishing. Operations run one after another on a queue of the connection's own, never on the
// main queue; each completes once, on the main queue. Log lines and error texts name the server
// and the application, never the address's query.
class RTMPConnection : public std::enable_shared_from_this<RTMPConnection> {
public:
    static constexpr double defaultTimeout = 10;
    using LostHandler = std::function<void(const StreamingError& error)>;

    static std::shared_ptr<RTMPConnection> make();
    ~RTMPConnection();
    RTMPConnection(const RTMPConnection&) = delete;
    RTMPConnection& operator=(const RTMPConnection&) = delete;

    // "rtmp://host[:port]/application[?query]"; the query goes to the server with the
    // application, as servers that check access expect.
    void connect(const std::string& url, StreamingCompletion completion);
    // Closes the connection; its streams stop publishing.
    void close(StreamingCompletion completion);

    bool isConnected() const;
    // Told once, on the main queue, when a connection that was open is lost without close() (the
    // server went away or stopped taking what is sent); by then isConnected() is false and the
    // streams on it have stopped publishing. Connecting again re-arms it.
    void setConnectionLostHandler(LostHandler handler);
    // How long connecting, and each reply of the server, may take.
    double timeout() const;
    void setTimeout(double seconds);

    struct Impl;

private:
    friend class RTMPStream;
    RTMPConnection();
    std::shared_ptr<Impl> impl_;
};

} // namespace media
