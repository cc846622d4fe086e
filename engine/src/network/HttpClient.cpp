#include "engine/network/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Director.h"
#include "engine/Scheduler.h"

namespace engine {
namespace network {
namespace {

HttpClient* g_instance = nullptr;

// What the network thread found out; plain data, so it can cross threads.
struct Outcome {
    bool succeed = false;
    long code = 0;
    std::string error;
    std::vector<char> body;
};

// One transfer as the network thread sees it: a copy of what it needs from the
// request, never the request itself (reference counts belong to the main thread).
struct Job {
    uint64_t id = 0;
    std::string url;
    long connectMs = 0;
    long timeoutMs = 0;
    size_t maxBytes = 0;
    long lowSpeedBytes = 0;
    long lowSpeedSeconds = 0;
    bool followRedirects = true;
    HttpRequest::ProgressCallback progress;
    // Set by begin, and cleaned up by finish or by the shutdown loop in run.
    CURL* easy = nullptr;
    std::vector<char> body;
    bool overCap = false;
    // libcurl writes here during the transfer, so the Job must stay at one address while its
    // handle exists; the unique_ptr that holds it sees to that.
    char errorBuffer[CURL_ERROR_SIZE] = {0};
};

long toMilliseconds(double seconds) {
    if (!(seconds > 0)) return 0;
    // At least 1, because libcurl reads 0 as no limit of its own: 0.0001 seconds rounds to 0 and
    // becomes 1, while 1.5 becomes 1500.
    return std::max(1L, static_cast<long>(std::llround(seconds * 1000.0)));
}

bool hasFetchableScheme(const std::string& url) {
    auto startsWith = [&url](const char* prefix) {
        size_t n = std::char_traits<char>::length(prefix);
        if (url.size() < n) return false;
        for (size_t i = 0; i < n; ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

std::string capMessage(size_t maxBytes) { return "response body larger than " + std::to_string(maxBytes) + " bytes"; }

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<Job*>(user);
    size_t n = size * count;
    // With a limit of 1000 and 900 bytes held, a piece of 100 still fits and one of 101 aborts.
    if (job->maxBytes > 0 && job->body.size() + n > job->maxBytes) {
        job->overCap = true;
        return 0;  // a short count makes libcurl abort the transfer
    }
    job->body.insert(job->body.end(), data, data + n);
    return n;
}

int reportProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    // Called on the network thread, so the request's progress callback must be fit to run there.
    // The total is 0 while the length is unknown.
    static_cast<Job*>(user)->progress(static_cast<int64_t>(now), static_cast<int64_t>(total));
    return 0;
}

}  // namespace

// Main-thread side: the responses waiting for their completion, by job id.
struct HttpClient::Shared {
    HttpClient* client = nullptr;
    bool alive = true;
    std::unordered_map<uint64_t, RefPtr<HttpResponse>> pending;

    void deliver(uint64_t id, Outcome& outcome) {
        if (!alive) return;
        auto it = pending.find(id);
        if (it == pending.end()) return;
        // Taken out of the map before the callback runs, which may call send and so change the
        // map. The local reference keeps the response alive until the callback returns.
        RefPtr<HttpResponse> response = std::move(it->second);
        pending.erase(it);
        response->setSucceed(outcome.succeed);
        response->setResponseCode(outcome.code);
        response->setErrorBuffer(outcome.error);
        response->setResponseData(std::move(outcome.body));
        // A copy: the callback may replace itself on the request while it runs.
        HttpRequest::Callback callback = response->getHttpRequest()->getCallback();
        if (callback) callback(client, response.get());
    }

    // A completion dropped unrun (Director::reset); the scheduler destroys dropped
    // tasks outside its lock, so the response may go at once.
    void drop(uint64_t id) {
        if (!alive) return;
        pending.erase(id);
    }
};

namespace {

// The posted task's payload. It is created on the network thread but moved
// straight into the task queue, so it is only ever destroyed on the main
// thread: after running, or when the queue is cleared.
struct Delivery {
    std::shared_ptr<HttpClient::Shared> shared;
    uint64_t id = 0;
    Outcome outcome;
    bool ran = false;

    ~Delivery() {
        if (!ran) shared->drop(id);
    }
};

void post(std::shared_ptr<HttpClient::Shared> shared, uint64_t id, Outcome outcome) {
    // The scheduler's function may be copied, but all copies share this one payload, so its
    // destructor runs once, after the last copy is gone.
    auto delivery = std::make_shared<Delivery>();
    delivery->shared = std::move(shared);
    delivery->id = id;
    delivery->outcome = std::move(outcome);
    Director::getInstance()->getScheduler()->performFunctionInMainThread([delivery = std::move(delivery)]() {
        // Set before delivering, so the destructor does not drop an id that has had its turn.
        delivery->ran = true;
        delivery->shared->deliver(delivery->id, delivery->outcome);
    });
}

}  // namespace

// The network thread: one curl multi handle driving the running transfers.
struct HttpClient::Worker {
    std::shared_ptr<Shared> shared;
    CURLM* multi = nullptr;
    // Guards queue and stopping. The multi handle needs no lock: while the thread runs, other
    // threads only wake it, which libcurl allows.
    std::mutex mutex;
    std::deque<std::unique_ptr<Job>> queue;
    bool stopping = false;
    std::thread thread;

    void enqueue(std::unique_ptr<Job> job) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(std::move(job));
        }
        // Ends the worker's poll early. A wakeup sent while it is not polling makes its next poll
        // return at once, so the job does not wait out the timeout.
        curl_multi_wakeup(multi);
    }

    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
        if (thread.joinable()) thread.join();
    }

    // Sets up one transfer and adds it to the multi handle. On false no curl handle is left
    // behind, and the caller reports the failure. libcurl keeps pointers into the job, so it must
    // neither move nor die before its handle is cleaned up.
    bool begin(Job& job) {
        CURL* easy = curl_easy_init();
        if (!easy) return false;
        job.easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Holds redirects to the same schemes, so a server cannot send the client on to a file:
        // address.
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, job.followRedirects ? 1L : 0L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
        // Keeps libcurl from using signals for its timeouts, which do not suit a program with
        // several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, job.connectMs);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, job.timeoutMs);
        // Aborts a transfer that stays below this many bytes per second for this many seconds;
        // both must be positive to count.
        if (job.lowSpeedSeconds > 0 && job.lowSpeedBytes > 0) {
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, job.lowSpeedBytes);
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, job.lowSpeedSeconds);
        }
        if (job.maxBytes > 0) {
            // Refuses at once when the length is announced; writeBody catches the rest.
            curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.maxBytes));
        }
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &job);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, job.errorBuffer);
        if (job.progress) {
            curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
            curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &reportProgress);
            curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &job);
        }
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            curl_easy_cleanup(easy);
            job.easy = nullptr;
            return false;
        }
        return true;
    }

    void finish(Job& job, CURLcode result) {
        Outcome outcome;
        // Read before the handle is cleaned up, and for failed transfers too, so an aborted
        // response can still carry its status code.
        curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &outcome.code);
        if (result == CURLE_OK) {
            // Success means that the transfer completed: a 404 page arrives with succeed true,
            // code 404 and its body. After a failure the body stays empty.
            outcome.succeed = true;
            outcome.body = std::move(job.body);
        } else if (job.overCap || result == CURLE_FILESIZE_EXCEEDED) {
            outcome.error = capMessage(job.maxBytes);
        } else {
            outcome.error = job.errorBuffer[0] ? job.errorBuffer : curl_easy_strerror(result);
        }
        curl_multi_remove_handle(multi, job.easy);
        curl_easy_cleanup(job.easy);
        job.easy = nullptr;
        post(shared, job.id, std::move(outcome));
    }

    // Each round starts queued jobs while slots are free, lets curl work, collects finished
    // transfers and then waits. The lock is held only to take jobs, so send is not held up by
    // network work.
    void run() {
        std::map<CURL*, std::unique_ptr<Job>> running;
        for (;;) {
            std::vector<std::unique_ptr<Job>> starting;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stopping) break;
                // Jobs picked in this round count as well, or one round could go past the limit.
                while (running.size() + starting.size() < static_cast<size_t>(kParallelTransfers) && !queue.empty()) {
                    starting.push_back(std::move(queue.front()));
                    queue.pop_front();
                }
            }
            for (auto& job : starting) {
                if (begin(*job)) {
                    CURL* easy = job->easy;
                    running[easy] = std::move(job);
                } else {
                    Outcome outcome;
                    outcome.error = "could not start the transfer";
                    post(shared, job->id, std::move(outcome));
                }
            }

            int stillRunning = 0;
            curl_multi_perform(multi, &stillRunning);
            bool finished = false;
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                auto it = running.find(message->easy_handle);
                if (it == running.end()) continue;
                // The result is passed by value, because the message is no longer valid once
                // finish removes the handle.
                finish(*it->second, message->data.result);
                running.erase(it);
                finished = true;
            }
            // A slot came free: start the next queued job before waiting.
            if (finished) continue;
            // Sleeps until a socket is ready, a wakeup arrives or a second has passed.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // Shutting down: abandon what runs; nothing is posted any more.
        for (auto& entry : running) {
            curl_multi_remove_handle(multi, entry.first);
            curl_easy_cleanup(entry.first);
        }
    }
};

HttpClient* HttpClient::getInstance() {
    if (!g_instance) g_instance = new HttpClient();
    return g_instance;
}

void HttpClient::destroyInstance() {
    // Cleared first: whatever the released requests' destructors do must not reach the dying client.
    HttpClient* dying = g_instance;
    g_instance = nullptr;
    delete dying;
}

HttpClient::HttpClient() {
    static std::once_flag curlReady;
    // Global setup must happen once, before the first handle is made, however many clients are
    // created in turn.
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    _shared = std::make_shared<Shared>();
    _shared->client = this;
    _worker = std::make_unique<Worker>();
    _worker->shared = _shared;
    _worker->multi = curl_multi_init();
    // Started last, since run uses the shared state and the multi handle from its first round.
    _worker->thread = std::thread([worker = _worker.get()] { worker->run(); });
}

HttpClient::~HttpClient() {
    // The thread must be joined before the multi handle it works on is freed.
    _worker->stop();
    curl_multi_cleanup(_worker->multi);
    // Completions already posted find the client gone and do nothing.
    _shared->alive = false;
    _shared->client = nullptr;
    std::unordered_map<uint64_t, RefPtr<HttpResponse>> pending;
    // Responses are released from a local map, so whatever their destructors set off meets an
    // empty shared map.
    pending.swap(_shared->pending);
    pending.clear();
}

void HttpClient::send(HttpRequest* request) {
    // The pending table and the reference counts are the main thread's.
    Director::getInstance()->checkMainThread("HttpClient::send");
    if (!request) return;
    uint64_t id = _nextId++;
    _shared->pending[id] = RefPtr<HttpResponse>(new HttpResponse(request));
    // new gives a count of 1 and the RefPtr took another: drop the first.
    _shared->pending[id]->release();

    std::string refusal;
    if (request->getRequestType() != HttpRequest::Type::GET) {
        refusal = "unsupported request type (only GET is sent)";
    } else if (!hasFetchableScheme(request->getUrl())) {
        refusal = "unsupported URL scheme (only http and https): '" + request->getUrl() + "'";
    }
    if (!refusal.empty()) {
        Outcome outcome;
        outcome.error = refusal;
        post(_shared, id, std::move(outcome));
        return;
    }

    auto job = std::make_unique<Job>();
    job->id = id;
    job->url = request->getUrl();
    job->connectMs = toMilliseconds(request->getConnectTimeout() > 0 ? request->getConnectTimeout() : _connectTimeout);
    job->timeoutMs = toMilliseconds(request->getTimeout() > 0 ? request->getTimeout() : _timeout);
    job->maxBytes = request->getMaxResponseSize() > 0 ? request->getMaxResponseSize() : _maxResponseSize;
    job->lowSpeedBytes = request->hasLowSpeedLimit() ? request->getLowSpeedBytes() : _lowSpeedBytes;
    job->lowSpeedSeconds = request->hasLowSpeedLimit() ? request->getLowSpeedSeconds() : _lowSpeedSeconds;
    job->followRedirects = request->getFollowRedirects();
    job->progress = request->getProgressCallback();
    _worker->enqueue(std::move(job));
}

}  // namespace network
}  // namespace engine
