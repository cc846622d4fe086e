/*
 * Runs a small HTTP/1.1 server on the loopback interface that plays back prepared answers,
 * including slow, stalled and dropped ones, and records what clients asked. start() opens the
 * listener and a stop pipe, and the accept thread then gives each accepted connection a thread of
 * its own. That thread reads one request head, records it, looks up an answer by path, sends it
 * and closes the socket. Answers, recorded requests and the list of connection threads share
 * _mutex, so a test may change answers while the server runs. One byte written to the stop pipe
 * ends the blocking polls, which lets stop() join the threads before it closes the descriptors
 * they use.
 */
#include "engine/testing/HttpTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/Log.h"

namespace engine {
namespace testkit {
namespace {

// Checked before each further read, so a buffer may pass this by up to one 4096-byte chunk before
// the connection is given up.
constexpr size_t kMaxRequestHead = 64 * 1024;

const char* reasonFor(int status) {
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

// Compares without regard to ASCII case, as header names require. The casts matter because
// std::tolower is undefined for negative char values.
bool sameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// Strips blanks at both ends, and a carriage return at the back only: " text/html " gives
// "text/html".
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// One connection's socket (non-blocking) and the server's stop signal.
struct Connection {
    int fd;
    int stopFd;

    // Waits ms milliseconds (ms < 0: for ever) while the peer stays connected.
    // true when the time passed; false when the peer hung up or the server stops.
    bool wait(int ms) const {
        using Clock = std::chrono::steady_clock;
        // A fixed end time keeps bytes that arrive meanwhile from lengthening the wait: with ms =
        // 100 and data after 30 ms, the next poll gets about 70. For a negative ms the deadline
        // goes unused and the poll timeout stays -1.
        auto deadline = Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
        for (;;) {
            int timeout = -1;
            if (ms >= 0) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
                timeout = left > 0 ? static_cast<int>(left) : 0;
            }
            pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
            int r = ::poll(fds, 2, timeout);
            if (r < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (r == 0) return true;
            if (fds[1].revents) return false;
            // Readable may mean data or a hang-up, and only recv tells them apart. Data is read
            // and thrown away, since bytes left in the socket would make each following poll
            // return at once; zero bytes mean the peer closed its side.
            if (fds[0].revents) {
                char scratch[4096];
                ssize_t n = ::recv(fd, scratch, sizeof scratch, 0);
                if (n == 0) return false;
                if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return false;
            }
        }
    }

    // Returns true only when all the bytes were handed to the kernel. A full socket buffer makes
    // it wait until the peer reads on or the server stops.
    bool sendAll(const char* data, size_t size) const {
        while (size > 0) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
            // SIGPIPE could end the whole test process.
            ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
            if (n > 0) {
                data += n;
                size -= static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd fds[2] = {{fd, POLLOUT, 0}, {stopFd, POLLIN, 0}};
                if (::poll(fds, 2, -1) < 0 && errno != EINTR) return false;
                if (fds[1].revents) return false;
                continue;
            }
            return false;
        }
        return true;
    }

    // Reads up to the blank line that ends the request head.
    bool readHead(std::string& head) const {
        std::string buffer;
        for (;;) {
            size_t end = buffer.find("\r\n\r\n");
            if (end != std::string::npos) {
                // Keeps the line break of the last header line but not the blank line, so
                // parseHead finds each line ended by "\r\n". Body bytes that came with the head
                // are dropped.
                head = buffer.substr(0, end + 2);
                return true;
            }
            if (buffer.size() > kMaxRequestHead) return false;
            pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (fds[1].revents) return false;
            char chunk[4096];
            ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n == 0) return false;
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
                return false;
            }
            buffer.append(chunk, static_cast<size_t>(n));
        }
    }
};

// Splits "GET /a?x=1 HTTP/1.1" into method "GET", target "/a?x=1" and path "/a". Two spaces in the
// first line are required, but the version is not checked. Expects the head as readHead leaves it,
// with at least one "\r\n".
bool parseHead(const std::string& head, HttpRecordedRequest& out) {
    size_t lineEnd = head.find("\r\n");
    std::string line = head.substr(0, lineEnd);
    size_t sp1 = line.find(' ');
    size_t sp2 = sp1 == std::string::npos ? std::string::npos : line.find(' ', sp1 + 1);
    if (sp2 == std::string::npos) return false;
    out.method = line.substr(0, sp1);
    out.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    out.path = out.target.substr(0, out.target.find('?'));
    size_t pos = lineEnd + 2;
    while (pos < head.size()) {
        size_t next = head.find("\r\n", pos);
        if (next == std::string::npos) next = head.size();
        std::string field = head.substr(pos, next - pos);
        size_t colon = field.find(':');
        // A line without a colon is skipped and does not fail the request. Only the first colon
        // splits, so a value such as "localhost:80" stays whole.
        if (colon != std::string::npos) {
            out.headers.emplace_back(trim(field.substr(0, colon)), trim(field.substr(colon + 1)));
        }
        pos = next + 2;
    }
    return true;
}

}  // namespace

HttpAnswer HttpAnswer::text(int status, std::string body) {
    HttpAnswer answer;
    answer.status = status;
    answer.body = std::move(body);
    return answer;
}

HttpAnswer HttpAnswer::redirect(const std::string& location, int status) {
    HttpAnswer answer;
    answer.status = status;
    answer.headers.emplace_back("Location", location);
    return answer;
}

// The first matching field wins; an absent header and one with an empty value both give "".
std::string HttpRecordedRequest::header(const std::string& name) const {
    for (const auto& field : headers) {
        if (sameText(field.first, name)) return field.second;
    }
    return "";
}

// On failure fd is -1 and errno holds the reason. A negative backlog binds the port without
// listening on it.
LoopbackSocket bindLoopback(int backlog) {
    LoopbackSocket s;
    s.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s.fd < 0) return s;
    s.address.sin_family = AF_INET;
    s.address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof s.address;
    // getsockname comes last because it writes back the address the socket was really given, port
    // included.
    if (::bind(s.fd, reinterpret_cast<sockaddr*>(&s.address), sizeof s.address) != 0 ||
        (backlog >= 0 && ::listen(s.fd, backlog) != 0) ||
        ::getsockname(s.fd, reinterpret_cast<sockaddr*>(&s.address), &length) != 0) {
        // close() may overwrite errno, which start() reads for its log line.
        int why = errno;
        ::close(s.fd);
        s.fd = -1;
        errno = why;
    }
    return s;
}

HttpTestServer::HttpTestServer() : _fallback(HttpAnswer::text(404, "not found")) {}

HttpTestServer::~HttpTestServer() { stop(); }

// Calling this on a running server does nothing and returns true. The port is known only after it
// succeeds, so url() is of use from then on.
bool HttpTestServer::start() {
    if (_listenFd >= 0) return true;
    if (::pipe2(_stopPipe, O_CLOEXEC) != 0) {
        log("HttpTestServer: pipe: %s", std::strerror(errno));
        return false;
    }
    LoopbackSocket listener = bindLoopback(64);
    if (listener.fd < 0) {
        log("HttpTestServer: cannot listen on 127.0.0.1: %s", std::strerror(errno));
        ::close(_stopPipe[0]);
        ::close(_stopPipe[1]);
        _stopPipe[0] = _stopPipe[1] = -1;
        return false;
    }
    _listenFd = listener.fd;
    _port = listener.port();
    _stopping = false;
    _acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

// The order matters: signal, join the accept thread so that no connection can be added, join the
// connections, then close the descriptors they were polling. Recorded requests are kept and can
// still be read afterwards.
void HttpTestServer::stop() {
    if (_listenFd < 0) return;
    _stopping = true;
    // Never read: the pipe stays readable and wakes every wait at once.
    ssize_t ignored = ::write(_stopPipe[1], "x", 1);
    (void)ignored;
    if (_acceptThread.joinable()) _acceptThread.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // The threads are taken out under the lock but joined without it, because serve() locks
        // _mutex itself and a join under the lock could wait for ever.
        connections.swap(_connections);
    }
    for (auto& thread : connections) thread.join();
    ::close(_listenFd);
    ::close(_stopPipe[0]);
    ::close(_stopPipe[1]);
    _listenFd = -1;
    _stopPipe[0] = _stopPipe[1] = -1;
}

// The path is appended as it is, so it needs its leading slash.
std::string HttpTestServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

void HttpTestServer::setAnswer(const std::string& path, HttpAnswer answer) {
    std::lock_guard<std::mutex> lock(_mutex);
    _answers[path] = std::move(answer);
}

void HttpTestServer::setFallback(HttpAnswer answer) {
    std::lock_guard<std::mutex> lock(_mutex);
    _fallback = std::move(answer);
}

std::vector<HttpRecordedRequest> HttpTestServer::requests() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

// Compares the path without its query, so "/a?x=1" and "/a?x=2" both count for "/a".
size_t HttpTestServer::requestCount(const std::string& path) const {
    std::lock_guard<std::mutex> lock(_mutex);
    size_t n = 0;
    for (const auto& request : _requests) {
        if (request.path == path) ++n;
    }
    return n;
}

// Returns a copy made under the lock, so a later setAnswer() cannot change an answer that is being
// sent.
HttpAnswer HttpTestServer::answerFor(const std::string& path) const {
    std::lock_guard<std::mutex> lock(_mutex);
    auto it = _answers.find(path);
    return it == _answers.end() ? _fallback : it->second;
}

void HttpTestServer::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{_listenFd, POLLIN, 0}, {_stopPipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents || _stopping) return;
        int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(_mutex);
        // Finished threads stay in the list until stop() joins them.
        _connections.emplace_back([this, fd] { serve(fd); });
    }
}

void HttpTestServer::serve(int fd) {
    Connection c{fd, _stopPipe[0]};
    std::string head;
    HttpRecordedRequest request;
    if (!c.readHead(head) || !parseHead(head, request)) {
        ::close(fd);
        return;
    }
    {
        // Recorded before the answer is chosen, so dropped, delayed and stalled requests count
        // too, and a client that has its answer will find its request listed.
        std::lock_guard<std::mutex> lock(_mutex);
        _requests.push_back(request);
    }
    HttpAnswer answer = answerFor(request.path);
    if (answer.closeWithoutAnswer) {
        ::close(fd);
        return;
    }
    // A stalled request skips the delay and sends nothing; it holds the connection until the
    // client hangs up or the server stops.
    if (answer.stall || (answer.delayMs > 0 && !c.wait(answer.delayMs))) {
        if (answer.stall) c.wait(-1);
        ::close(fd);
        return;
    }

    std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " " + reasonFor(answer.status) + "\r\n";
    // Without this header the client can tell the end of the body only by the connection closing.
    if (answer.sendContentLength) out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    for (const auto& field : answer.headers) out += field.first + ": " + field.second + "\r\n";
    out += "Connection: close\r\n\r\n";

    bool ok = true;
    if (answer.trickleBytes == 0) {
        out += answer.body;
        ok = c.sendAll(out.data(), out.size());
    } else {
        ok = c.sendAll(out.data(), out.size());
        // The pause falls between pieces, not before the first: 10 bytes with trickleBytes = 4 go
        // out as 4, 4 and 2 with two pauses.
        for (size_t at = 0; ok && at < answer.body.size(); at += answer.trickleBytes) {
            if (at > 0) ok = c.wait(answer.trickleEveryMs);
            size_t n = std::min(answer.trickleBytes, answer.body.size() - at);
            if (ok) ok = c.sendAll(answer.body.data() + at, n);
        }
    }
    if (ok) {
        // Half-close and let the client hang up first, so no unread byte turns the close into a reset.
        ::shutdown(fd, SHUT_WR);
        c.wait(5000);
    }
    ::close(fd);
}

}  // namespace testkit
}  // namespace engine
