#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"

namespace engine {
namespace network {

// Asynchronous GET over libcurl. One network thread runs up to
// kParallelTransfers transfers at once; the rest wait in order. Every request
// sent gets exactly one completion, on the main thread, posted through the
// director's task queue (so it runs in a later Director::mainLoop), unless the
// client is destroyed first or Director::reset() drops the posted task; either
// way the request is released without its callback running.
//
// Only http:// and https:// are fetched (also when redirected); anything else
// fails without touching the network. Redirects are followed up to
// kMaxRedirects (unless the request turns them off). All members are for the
// main thread.
class HttpClient {
public:
    static constexpr int kMaxRedirects = 5;
    static constexpr int kParallelTransfers = 4;

    static HttpClient* getInstance();
    // Stops the network thread (aborting transfers in flight) and drops every
    // completion not yet run. Tests call it before their Harness goes, so no
    // answer of one test reaches the next.
    static void destroyInstance();

    // Never blocks: queues the request and returns.
    void send(HttpRequest* request);

    // Defaults for requests that set no time-out of their own, in seconds.
    // Connect 0 means libcurl's own default; overall 0 means no limit.
    void setTimeoutForConnect(double seconds) { _connectTimeout = seconds; }
    double getTimeoutForConnect() const { return _connectTimeout; }
    // The overall time-out of a transfer (connect, request and whole body).
    void setTimeoutForRead(double seconds) { _timeout = seconds; }
    double getTimeoutForRead() const { return _timeout; }
    // A transfer slower than `bytesPerSecond` for `seconds` in a row is aborted as a failure,
    // so a server that trickles cannot hold a transfer slot for the whole time-out
    // (seconds 0: no such limit).
    void setLowSpeedLimit(long bytesPerSecond, long seconds) {
        _lowSpeedBytes = bytesPerSecond;
        _lowSpeedSeconds = seconds;
    }
    long getLowSpeedBytes() const { return _lowSpeedBytes; }
    long getLowSpeedSeconds() const { return _lowSpeedSeconds; }
    // Default cap on the body, in bytes (0: no cap).
    void setMaxResponseSize(size_t bytes) { _maxResponseSize = bytes; }
    size_t getMaxResponseSize() const { return _maxResponseSize; }

    // Defined in the source file; public only so its helpers can name them.
    struct Shared;
    struct Worker;

private:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    double _connectTimeout = 30;
    double _timeout = 60;
    size_t _maxResponseSize = 16u << 20;
    long _lowSpeedBytes = 64;
    long _lowSpeedSeconds = 10;
    uint64_t _nextId = 1;
    std::shared_ptr<Shared> _shared;
    std::unique_ptr<Worker> _worker;
};

}  // namespace network
}  // namespace engine
