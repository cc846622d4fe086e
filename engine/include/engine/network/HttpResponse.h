#pragma once
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/network/HttpRequest.h"

namespace engine {
namespace network {

// What a completion gets. Success means the transfer finished, whatever the
// HTTP status (a 404 is a success with code 404); a time-out, a refused
// connection, a body over the size cap or an unsupported URL is a failure with
// an error text and an empty body.
class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request) : _request(request) {}

    HttpRequest* getHttpRequest() const { return _request.get(); }
    bool isSucceed() const { return _succeed; }
    // The final answer's status after redirects; 0 when no status line arrived.
    long getResponseCode() const { return _responseCode; }
    // Empty on success.
    const char* getErrorBuffer() const { return _error.c_str(); }
    std::vector<char>* getResponseData() { return &_data; }

    void setSucceed(bool succeed) { _succeed = succeed; }
    void setResponseCode(long code) { _responseCode = code; }
    void setErrorBuffer(const std::string& error) { _error = error; }
    void setResponseData(std::vector<char> data) { _data = std::move(data); }

private:
    RefPtr<HttpRequest> _request;
    bool _succeed = false;
    long _responseCode = 0;
    std::string _error;
    std::vector<char> _data;
};

}  // namespace network
}  // namespace engine
