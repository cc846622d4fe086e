// The configuration update: each download goes through the engine's HTTP client. Its
// completion runs on the main thread, moves the body into the writable folder (temporary
// file, then rename, so a crash never leaves half a file under the final name) and only
// then hands the file to the economy.
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/network/HttpClient.h"
#include "purchase/ConfigSystem.h"

namespace purchase {
namespace {

int g_running = 0;
DownloadLimits g_limits;

// One download in flight, owned by its request's completion. The temporary file is opened
// before anything is asked; if the client drops the request unanswered (shut down), the
// file goes with it.
struct Download {
    std::string url;
    std::string path;      // final file
    std::string fileName;  // its name in the writable folder
    bool tellMainThread;   // one of the two update files
    unsigned serial;
    DownloadLimits limits;
    std::FILE* file = nullptr;
    bool running = false;

    std::string tmp() const { return path + "_tmp"; }
    void stopCounting() {
        if (running) {
            running = false;
            --g_running;
        }
    }
    ~Download() {
        if (file != nullptr) {
            std::fclose(file);
            std::remove(tmp().c_str());
        }
        stopCounting();
    }
};

bool isHttpAddress(const std::string& url) {
    return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

void failed(const Download& job, const char* why) {
    engine::log("error when download %s", job.url.c_str());
    engine::log("purchase update: %s", why);
}

// Runs on the network thread: only the download's own copy of the address and percent.
engine::network::HttpRequest::ProgressCallback progressLog(const std::string& url) {
    auto lastPercent = std::make_shared<std::atomic<int>>(0);
    return [url, lastPercent](int64_t now, int64_t total) {
        if (total <= 0) return;  // size not known yet: no percentage to give
        const int percent = static_cast<int>(static_cast<double>(now) / static_cast<double>(total) * 100);
        if (lastPercent->exchange(percent) != percent) engine::trace("%s downloading... %d%%", url.c_str(), percent);
    };
}

void finish(Download& job, engine::network::HttpResponse* response) {
    job.stopCounting();
    std::FILE* file = job.file;
    job.file = nullptr;
    if (file == nullptr) return;  // one completion a request; nothing to finish twice
    const std::string tmp = job.tmp();
    const std::vector<char>& body = *response->getResponseData();
    const long code = response->getResponseCode();
    const bool transferred = response->isSucceed() && code == 200;
    bool writeError = false;
    if (transferred) {
        writeError = !body.empty() && std::fwrite(body.data(), 1, body.size(), file) != body.size();
        // On disk before the rename, so the name never stands for a file still in the cache.
        writeError = writeError || std::fflush(file) != 0 || std::ferror(file) != 0 || ::fsync(::fileno(file)) != 0;
    }
    const bool closeError = std::fclose(file) != 0;
    if (!transferred || writeError || closeError) {
        std::remove(tmp.c_str());
        std::string why;
        if (!response->isSucceed()) why = response->getErrorBuffer();
        else if (code != 200) why = "HTTP status " + std::to_string(code);
        else why = "cannot write " + tmp;
        failed(job, why.c_str());
        return;
    }

    int rs = -1;
    for (int attempt = 0; attempt < job.limits.renameAttempts && rs != 0; ++attempt) {
        rs = std::rename(tmp.c_str(), job.path.c_str());
        engine::trace("rs:%d", rs);
    }
    if (rs != 0) {
        std::remove(tmp.c_str());
        failed(job, ("cannot move the download to " + job.path).c_str());
        return;
    }
    engine::trace("succeed downloading \r\nurl:%s \r\npath:%s----------->%d", job.url.c_str(), job.path.c_str(), rs);
    if (job.tellMainThread) ConfigSystem::finishOnMainThread(job.serial, job.fileName);
}

// What the update decision needs beside a complete configuration.
bool checkUpdateMembers(const rapidjson::Value& root, std::string& why) {
    auto png = root.FindMember("PngURL");
    if (png == root.MemberEnd() || !png->value.IsString()) {
        why = "/PngURL: missing or not a string";
        return false;
    }
    auto only = root.FindMember("OnlyUpdatePlist");
    if (only == root.MemberEnd() || !only->value.IsBool()) {
        why = "/OnlyUpdatePlist: missing or not a boolean";
        return false;
    }
    return true;
}

}  // namespace

void ConfigSystem::setDownloadLimits(const DownloadLimits& limits) { g_limits = limits; }

DownloadLimits ConfigSystem::getDownloadLimits() { return g_limits; }

int ConfigSystem::runningDownloads() { return g_running; }

void ConfigSystem::down(const std::string& url, const std::string& fileName) {
    if (url.empty()) {
        engine::log("purchase update: no address for %s, nothing to download", fileName.c_str());
        return;
    }
    auto job = std::make_shared<Download>();
    job->url = url;
    job->path = _writablePath + fileName;
    job->fileName = fileName;
    job->tellMainThread = fileName == _onlinePlistName || fileName == _onlinePngName;
    job->serial = _serial;
    job->limits = getDownloadLimits();
    if (!isHttpAddress(url)) {
        failed(*job, "only http and https addresses are fetched");
        return;
    }
    job->file = std::fopen(job->tmp().c_str(), "wb");
    if (job->file == nullptr) {
        failed(*job, ("cannot open " + job->tmp()).c_str());
        return;
    }

    auto* request = new engine::network::HttpRequest();
    request->setUrl(url);
    request->setTag(fileName);
    // The whole transfer, connecting included, stays within the one time-out.
    const double seconds = static_cast<double>(job->limits.timeoutMs) / 1000.0;
    request->setTimeouts(seconds, seconds);
    request->setMaxResponseSize(static_cast<size_t>(job->limits.maxBytes));
    request->setLowSpeedLimit(1, job->limits.lowSpeedSeconds);
    request->setFollowRedirects(false);
    request->setProgressCallback(progressLog(url));
    request->setResponseCallback(
        [job](engine::network::HttpClient*, engine::network::HttpResponse* response) { finish(*job, response); });
    job->running = true;
    ++g_running;
    engine::network::HttpClient::getInstance()->send(request);
    request->release();
}

void ConfigSystem::finishOnMainThread(unsigned serial, const std::string& fileName) {
    if (_instance == nullptr || _instance->_serial != serial) {
        engine::log("purchase update: %s arrived for an earlier configuration, ignored", fileName.c_str());
        return;
    }
    _instance->onGetFinished(fileName);
}

void ConfigSystem::onGetFinished(const std::string& fileName) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string onlinePlist = _writablePath + _onlinePlistName;
    if (fileName == _onlinePlistName) {
        rapidjson::Document doc;
        std::string why;
        if (!readConfiguration(onlinePlist, doc, why) || !checkUpdateMembers(doc, why)) {
            engine::log("purchase update: the downloaded configuration is refused (%s), nothing installed",
                        why.c_str());
            files->removeFile(onlinePlist);
            return;
        }
        _pngURL = doc["PngURL"].GetString();
        const float version = textToFloat(doc["Version"].GetString());
        const bool onlyPlist = doc["OnlyUpdatePlist"].GetBool();
        if (!(_version < version)) {
            engine::log("purchase update: version %g is not above %g, nothing installed", static_cast<double>(version),
                        static_cast<double>(_version));
            return;
        }
        if (onlyPlist) installOnlinePlist();
        else down(_pngURL, _onlinePngName);
    } else if (fileName == _onlinePngName) {
        installBoth();
    }
}

void ConfigSystem::installOnlinePlist() {
    // rename() replaces the old file in one step, so there is never a moment without one.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (files->renameFile(_writablePath + _onlinePlistName, _defaultPlistPath))
        engine::log("purchase update: installed %s", _defaultPlistPath.c_str());
    else engine::log("purchase update: cannot install %s", _defaultPlistPath.c_str());
}

void ConfigSystem::installBoth() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string onlinePlist = _writablePath + _onlinePlistName;
    const std::string onlinePng = _writablePath + _onlinePngName;
    // The property list was checked when it arrived; check it again, it is what the next start loads.
    rapidjson::Document doc;
    std::string why;
    if (!readConfiguration(onlinePlist, doc, why)) {
        engine::log("purchase update: the downloaded configuration is refused (%s), nothing installed", why.c_str());
        files->removeFile(onlinePng);
        return;
    }
    if (!files->renameFile(onlinePng, _defaultPngPath)) {
        engine::log("purchase update: cannot install %s", _defaultPngPath.c_str());
        return;
    }
    installOnlinePlist();
}

}  // namespace purchase
