// The configuration update: each download runs on a detached worker with libcurl;
// the worker only moves bytes into the writable folder, and everything that reads or
// changes the economy runs afterwards on the main thread.
#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <thread>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "purchase/ConfigSystem.h"

namespace purchase {
namespace {

std::atomic<int> g_running{0};
std::atomic<int> g_lastPercent{0};
std::mutex g_limitsMutex;
DownloadLimits g_limits;
std::once_flag g_curlInit;

struct Job {
    std::string url;
    std::string path;       // final file
    std::string fileName;   // its name in the writable folder
    bool tellMainThread;    // one of the two update files
    unsigned serial;
    DownloadLimits limits;
};

struct Sink {
    std::FILE* file;
    long written = 0;
    long cap;
    bool overCap = false;
};

bool isHttpAddress(const std::string& url)
{
    return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

size_t writeToFile(char* data, size_t size, size_t count, void* user)
{
    Sink* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    if (sink->written + static_cast<long>(bytes) > sink->cap) {
        sink->overCap = true;
        return 0;  // aborts the transfer
    }
    const size_t put = std::fwrite(data, 1, bytes, sink->file);
    sink->written += static_cast<long>(put);
    return put;
}

int logProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    if (total <= 0)
        return 0;  // size not known yet: no percentage to give
    const int percent = static_cast<int>(static_cast<double>(now) / static_cast<double>(total) * 100);
    if (g_lastPercent.exchange(percent) != percent)
        engine::log("%s downloading... %d%%", static_cast<const char*>(user), percent);
    return 0;
}

void failed(const Job& job, const char* why)
{
    engine::log("error when download %s", job.url.c_str());
    engine::log("purchase update: %s", why);
}

void threadDown(const Job& job)
{
    const std::string tmp = job.path + "_tmp";
    std::FILE* file = std::fopen(tmp.c_str(), "wb");
    if (file == nullptr) {
        failed(job, ("cannot open " + tmp).c_str());
        return;
    }
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        std::fclose(file);
        std::remove(tmp.c_str());
        failed(job, "no transfer handle");
        return;
    }
    Sink sink{file, 0, job.limits.maxBytes};
    char errorText[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeToFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, logProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, job.limits.lowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, job.limits.timeoutMs);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.limits.maxBytes));
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode result = curl_easy_perform(curl);
    long code = -1;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    curl_easy_cleanup(curl);

    const bool writeError = std::ferror(file) != 0;
    const bool closeError = std::fclose(file) != 0;
    if (result != CURLE_OK || code != 200 || writeError || closeError) {
        std::remove(tmp.c_str());
        std::string why;
        if (sink.overCap || result == CURLE_FILESIZE_EXCEEDED)
            why = "larger than " + std::to_string(job.limits.maxBytes) + " bytes";
        else if (result != CURLE_OK)
            why = *errorText ? errorText : curl_easy_strerror(result);
        else if (code != 200)
            why = "HTTP status " + std::to_string(code);
        else
            why = "cannot write " + tmp;
        failed(job, why.c_str());
        return;
    }

    int rs = -1;
    for (int attempt = 0; attempt < job.limits.renameAttempts && rs != 0; ++attempt) {
        rs = std::rename(tmp.c_str(), job.path.c_str());
        engine::log("rs:%d", rs);
    }
    if (rs != 0) {
        std::remove(tmp.c_str());
        failed(job, ("cannot move the download to " + job.path).c_str());
        return;
    }
    engine::log("succeed downloading \r\nurl:%s \r\npath:%s----------->%d", job.url.c_str(), job.path.c_str(), rs);

    if (job.tellMainThread) {
        const unsigned serial = job.serial;
        const std::string name = job.fileName;
        engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
            [serial, name]() { ConfigSystem::finishOnMainThread(serial, name); });
    }
}

// What the update decision needs beside a complete configuration.
bool checkUpdateMembers(const rapidjson::Value& root, std::string& why)
{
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

void ConfigSystem::setDownloadLimits(const DownloadLimits& limits)
{
    std::lock_guard<std::mutex> lock(g_limitsMutex);
    g_limits = limits;
}

DownloadLimits ConfigSystem::getDownloadLimits()
{
    std::lock_guard<std::mutex> lock(g_limitsMutex);
    return g_limits;
}

int ConfigSystem::runningDownloads()
{
    return g_running.load();
}

void ConfigSystem::down(const std::string& url, const std::string& fileName)
{
    if (url.empty()) {
        engine::log("purchase update: no address for %s, nothing to download", fileName.c_str());
        return;
    }
    Job job{url, _writablePath + fileName, fileName,
            fileName == _onlinePlistName || fileName == _onlinePngName, _serial, getDownloadLimits()};
    if (!isHttpAddress(url)) {
        failed(job, "only http and https addresses are fetched");
        return;
    }
    std::call_once(g_curlInit, []() { curl_global_init(CURL_GLOBAL_DEFAULT); });
    ++g_running;
    std::thread([job]() {
        threadDown(job);
        --g_running;
    }).detach();
}

void ConfigSystem::finishOnMainThread(unsigned serial, const std::string& fileName)
{
    if (_instance == nullptr || _instance->_serial != serial) {
        engine::log("purchase update: %s arrived for an earlier configuration, ignored", fileName.c_str());
        return;
    }
    _instance->onGetFinished(fileName);
}

void ConfigSystem::onGetFinished(const std::string& fileName)
{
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
            engine::log("purchase update: version %g is not above %g, nothing installed",
                        static_cast<double>(version), static_cast<double>(_version));
            return;
        }
        if (onlyPlist)
            installOnlinePlist();
        else
            down(_pngURL, _onlinePngName);
    } else if (fileName == _onlinePngName) {
        installBoth();
    }
}

void ConfigSystem::installOnlinePlist()
{
    // rename() replaces the old file in one step, so there is never a moment without one.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (files->renameFile(_writablePath + _onlinePlistName, _defaultPlistPath))
        engine::log("purchase update: installed %s", _defaultPlistPath.c_str());
    else
        engine::log("purchase update: cannot install %s", _defaultPlistPath.c_str());
}

void ConfigSystem::installBoth()
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string onlinePlist = _writablePath + _onlinePlistName;
    const std::string onlinePng = _writablePath + _onlinePngName;
    // The property list was checked when it arrived; check it again, it is what the next start loads.
    rapidjson::Document doc;
    std::string why;
    if (!readConfiguration(onlinePlist, doc, why)) {
        engine::log("purchase update: the downloaded configuration is refused (%s), nothing installed",
                    why.c_str());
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
