#pragma once
#include <cstddef>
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

private:
    Type _type = Type::GET;
    std::string _url;
    std::string _tag;
    Callback _callback;
    double _connectTimeout = 0;
    double _timeout = 0;
    size_t _maxResponseSize = 0;
};

}  // namespace network
}  // namespace engine
