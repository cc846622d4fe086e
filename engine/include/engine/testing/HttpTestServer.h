#pragma once
#include <netinet/in.h>

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {
namespace testkit {

// How the server answers one path.
struct HttpAnswer {
    int status = 200;
    // Sent after Content-Length; e.g. {"Location", "/next"}.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Milliseconds to wait after reading the request, before the status line.
    int delayMs = 0;
    // When > 0: the body goes out in pieces of this many bytes, trickleEveryMs apart.
    size_t trickleBytes = 0;
    int trickleEveryMs = 0;
    // false: no Content-Length; the body ends when the connection closes.
    bool sendContentLength = true;
    // Read the request, then never answer (until the client hangs up or the server stops).
    bool stall = false;
    // Read the request, then close the connection without a byte of answer.
    bool closeWithoutAnswer = false;

    static HttpAnswer text(int status, std::string body);
    static HttpAnswer redirect(const std::string& location, int status = 302);
};

struct HttpRecordedRequest {
    std::string method;
    std::string target;  // as sent: path and query
    std::string path;    // without the query
    std::vector<std::pair<std::string, std::string>> headers;
    // Case-insensitive; "" when absent.
    std::string header(const std::string& name) const;
};

// A TCP socket (close-on-exec) bound to 127.0.0.1 on a port the system picks, which `address`
// then holds; it listens with a queue of `backlog` unless that is negative. fd is -1 when any
// step fails (errno says why); the caller closes it.
struct LoopbackSocket {
    int fd = -1;
    sockaddr_in address{};
    int port() const { return ntohs(address.sin_port); }
};
LoopbackSocket bindLoopback(int backlog = -1);

// A small HTTP/1.1 server on 127.0.0.1 for tests. start() binds an ephemeral
// port and serves on threads of its own (one per connection, so a stalled
// answer holds up nothing else); every answer closes its connection. Paths
// (without the query) are answered from setAnswer's script, others with the
// fallback (404 "not found"). Each request is recorded before it is answered.
// stop() (also the destructor) wakes every wait, closes and joins.
class HttpTestServer {
public:
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // false when no socket could be bound (reason in the engine log).
    bool start();
    void stop();
    int port() const { return _port; }
    // "http://127.0.0.1:<port>" + path.
    std::string url(const std::string& path) const;

    // Thread-safe; takes effect for requests read from then on.
    void setAnswer(const std::string& path, HttpAnswer answer);
    void setFallback(HttpAnswer answer);

    std::vector<HttpRecordedRequest> requests() const;
    size_t requestCount(const std::string& path) const;

private:
    void acceptLoop();
    void serve(int fd);
    HttpAnswer answerFor(const std::string& path) const;

    int _listenFd = -1;
    int _stopPipe[2] = {-1, -1};
    int _port = 0;
    std::atomic<bool> _stopping{false};
    std::thread _acceptThread;

    mutable std::mutex _mutex;
    std::map<std::string, HttpAnswer> _answers;
    HttpAnswer _fallback;
    std::vector<HttpRecordedRequest> _requests;
    std::vector<std::thread> _connections;
};

}  // namespace testkit
}  // namespace engine
