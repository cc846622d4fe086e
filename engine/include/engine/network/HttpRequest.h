#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Ref.h"

namespace engine {
namespace network {

class HttpClient;
class HttpResponse;

// One GET request. Fill it in on the main thread, hand it to HttpClient::send
// and drop your own reference: the client keeps it until its completion has run.
class HttpRequest : public Ref {
public:
    enum class Type { GET, UNKNOWN };
    using Callback = std::function<void(HttpClient*, HttpResponse*)>;
    // Bytes of body received so far and the announced total (0 while unknown).
    using ProgressCallback = std::function<void(int64_t received, int64_t total)>;

    HttpRequest() = default;

    void setRequestType(Type type) { _type = type; }
    Type getRequestType() const { return _type; }

    void setUrl(const std::string& url) { _url = url; }
    const std::string& getUrl() const { return _url; }

    void setTag(const std::string& tag) { _tag = tag; }
    const std::string& getTag() const { return _tag; }

    // Runs on the main thread, in the task step of a frame after the transfer ended.
    void setResponseCallback(Callback callback) { _callback = std::move(callback); }
    const Callback& getCallback() const { return _callback; }

    // Seconds; 0 or less takes the client's default (HttpClient::setTimeoutForConnect/ForRead).
    void setTimeouts(double connectSeconds, double overallSeconds) {
        _connectTimeout = connectSeconds;
        _timeout = overallSeconds;
    }
    double getConnectTimeout() const { return _connectTimeout; }
    double getTimeout() const { return _timeout; }

    // Largest body accepted, in bytes; 0 takes the client's default.
    void setMaxResponseSize(size_t bytes) { _maxResponseSize = bytes; }
    size_t getMaxResponseSize() const { return _maxResponseSize; }

    // This request's own low-speed abort (seconds 0: none); without it the client's applies.
    void setLowSpeedLimit(long bytesPerSecond, long seconds) {
        _ownLowSpeed = true;
        _lowSpeedBytes = bytesPerSecond;
        _lowSpeedSeconds = seconds;
    }
    bool hasLowSpeedLimit() const { return _ownLowSpeed; }
    long getLowSpeedBytes() const { return _lowSpeedBytes; }
    long getLowSpeedSeconds() const { return _lowSpeedSeconds; }

    // false: a redirect is not followed; the transfer ends with the 3xx answer as it came.
    void setFollowRedirects(bool follow) { _followRedirects = follow; }
    bool getFollowRedirects() const { return _followRedirects; }

    // Runs on the NETWORK thread while the body arrives, on a copy taken by send: it may
    // only touch what is safe from another thread (no Ref, nothing of the scene).
    void setProgressCallback(ProgressCallback callback) { _progress = std::move(callback); }
    const ProgressCallback& getProgressCallback() const { return _progress; }

private:
    Type _type = Type::GET;
    std::string _url;
    std::string _tag;
    Callback _callback;
    double _connectTimeout = 0;
    double _timeout = 0;
    size_t _maxResponseSize = 0;
    bool _ownLowSpeed = false;
    long _lowSpeedBytes = 0;
    long _lowSpeedSeconds = 0;
    bool _followRedirects = true;
    ProgressCallback _progress;
};

}  // namespace network
}  // namespace engine
