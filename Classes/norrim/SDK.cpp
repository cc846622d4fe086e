// The ad client's configuration request and its cache of the configuration and
// the pictures in the writable folder. Everything here runs on the main thread;
// the engine's HTTP client hands its answers back there.
#include "norrim/SDK.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/network/HttpClient.h"
#include "JsonParse.h"

namespace norrim {

namespace {

// Empty means that no server is set. downConfig then sends nothing and counts no failure, so an
// address set later is picked up on a following tick.
std::string g_domain;
// Read anew for each request and each cache check, so a change affects requests sent afterwards
// but not one already under way.
RequestLimits g_limits;
// Bumped by destroyInstance, so an answer meant for an earlier client is dropped.
unsigned g_generation = 1;

// Nesting allowed in an ad configuration; ours is three levels deep.
constexpr int kMaxJsonDepth = 16;

const char* const kStorePage = "market://details?id=";
// A file with this ending is not finished. loadPicture and trimCache look for names ending in
// .png, so they pass over such files until finishLoad renames them.
const char* const kTempSuffix = ".part";

// The name serves twice, as the tag of the request and as the cached file. The "cf_" prefix must
// stay, because down, onGetFinished and removeLeftovers recognise the configuration by it.
std::string configFileName() { return "cf_" + getAppId() + ".json"; }

std::string writable() { return engine::FileUtils::getInstance()->getWritablePath(); }

// True for regular files only; a folder of that name counts as missing.
bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A text shorter than the prefix compares as different, so short names and empty tags need no
// check beforehand.
bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Writes the bytes to `path` and flushes them to the disk, or removes what it wrote.
bool writeWhole(const std::string& path, const char* data, size_t size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    // write may take only part of the bytes, so the loop goes on from where it stopped. An
    // interrupted call is repeated; any other error, or a write of nothing, ends the loop with
    // done below size, which counts as failure.
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bool ok = done == size && ::fsync(fd) == 0;
    // close stands on the left of the && so that the descriptor is closed even when the write or
    // fsync has already failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok) ::unlink(path.c_str());
    return ok;
}

// Temporary file, then rename: the old file stays whole until the new one is.
bool replaceFile(const std::string& path, const char* data, size_t size) {
    // The temporary file lies in the same folder as the target, since rename cannot move a file
    // between file systems. For a path ending in x.json it is x.json.part.
    std::string temp = path + kTempSuffix;
    if (!writeWhole(temp, data, size)) return false;
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

// PNG stores its numbers with the highest byte first. The bytes 0, 0, 3, 32 give 3 * 256 + 32 =
// 800. The casts come before the shifts so that a high first byte does not shift into the sign of
// an int.
uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// A promotion picture is a PNG of sensible size that decodes. The size is read
// from the header first, so a small file cannot make us allocate a huge picture.
bool checkPicture(const unsigned char* data, size_t size, engine::Image* image, std::string& error) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 33 bytes are the 8 of the signature plus the whole IHDR chunk: 4 length, 4 type, 13 data, 4
    // checksum. The size test stands first because the later tests and the reads at offsets 16 and
    // 20 rely on it.
    if (size < 33 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0) {
        error = "not a PNG picture";
        return false;
    }
    uint32_t w = bigEndian32(data + 16);
    uint32_t h = bigEndian32(data + 20);
    // Both sides are compared as unsigned numbers, so a header value above the int range is
    // refused as too large rather than seen as negative.
    if (w == 0 || h == 0 || w > uint32_t(kMaxPictureSide) || h > uint32_t(kMaxPictureSide)) {
        error = "picture of " + std::to_string(w) + "x" + std::to_string(h) + " pixels (at most " +
                std::to_string(kMaxPictureSide) + " a side)";
        return false;
    }
    // Decoding goes into a local picture, so the caller's image is left untouched on failure.
    // pictureAnswer passes a null image because it only wants to know whether the bytes decode.
    engine::Image decoded;
    if (!decoded.decode(data, size, error)) return false;
    if (image) *image = std::move(decoded);
    return true;
}

// What a configuration document held.
struct ConfigRead {
    // Stays -1 when the document gives no integer "ver". loadAds takes -1 on either side as a
    // change, so such a document is treated as an update.
    int version = -1;
    // Tells a missing scale from a given one: without it the callers keep the ad_scale they had,
    // and the default in scale is not used.
    bool hasScale = false;
    int scale = 1;
    int count = 0;
    bool hasExit = false;
    bool hasLoading = false;
};

// Takes 64 bits so that a number beyond the int range is brought to the nearest limit before it is
// narrowed. For example -5 becomes 0, and 5000000000 becomes kMaxAdScale.
int clampScale(int64_t value) { return static_cast<int>(std::min<int64_t>(std::max<int64_t>(value, 0), kMaxAdScale)); }

// Reads one element of "ads"; null (logged) when it is not a usable entry.
engine::RefPtr<AdModel> readEntry(const rapidjson::Value& e, int index) {
    if (!e.IsObject()) {
        engine::log("ads: entry %d is not an object; skipped", index);
        return nullptr;
    }
    // Gives 1 when the text was read, 0 when the key is absent and -1 when the value is of another
    // type; out is changed only for 1. The length is passed along so that a zero byte inside the
    // text does not cut it short and slip past the name checks.
    auto text = [&e](const char* key, std::string& out) -> int {
        auto it = e.FindMember(key);
        if (it == e.MemberEnd()) return 0;
        if (!it->value.IsString()) return -1;
        out.assign(it->value.GetString(), it->value.GetStringLength());
        return 1;
    };
    std::string id, package;
    if (text("m_id", id) != 1 || text("m_package_name", package) != 1) {
        engine::log("ads: entry %d has no text \"m_id\" or \"m_package_name\"; skipped", index);
        return nullptr;
    }
    // The id becomes part of picture file names, so it has to pass this test before
    // pictureFileName is called for the entry.
    if (!isPlainId(id)) {
        // Never shown whole: it may be long or hold control characters.
        engine::log(
            "ads: entry %d: id of %zu characters is not a short plain name (letters, digits, _ and -); "
            "skipped",
            index, id.size());
        return nullptr;
    }
    if (!isPackageName(package)) {
        engine::log("ads: entry %d (%s): package id is not a package name; skipped", index, id.c_str());
        return nullptr;
    }
    engine::RefPtr<AdModel> ad = AdModel::create();
    ad->m_id = id;
    ad->m_package_name = package;
    for (int kind = 0; kind < kKindCount; ++kind) {
        const AdKindInfo& info = kindInfo(kind);
        auto url = e.FindMember(info.urlKey);
        auto ver = e.FindMember(info.verKey);
        bool hasUrl = url != e.MemberEnd();
        bool hasVer = ver != e.MemberEnd();
        // A wrong type discards the whole entry, whereas an absent key or an address of the wrong
        // form below costs only that one picture. IsInt also refuses numbers that do not fit 32
        // bits.
        if ((hasUrl && !url->value.IsString()) || (hasVer && !ver->value.IsInt())) {
            engine::log("ads: entry %d (%s): \"%s\" or \"%s\" of the wrong type; skipped", index, id.c_str(),
                        info.urlKey, info.verKey);
            return nullptr;
        }
        if (!hasUrl || !hasVer) continue;  // a picture needs both its address and its version
        std::string address(url->value.GetString(), url->value.GetStringLength());
        // An empty address is let through and stored as empty, which the rest of the client reads
        // as "no picture of this kind".
        if (!address.empty() && !isPictureAddress(address)) {
            engine::log("ads: entry %d (%s): \"%s\" is no http or https address; that picture is left out", index,
                        id.c_str(), info.urlKey);
            continue;
        }
        (*ad).*(info.url) = address;
        (*ad).*(info.ver) = ver->value.GetInt();
    }
    ad->m_store_url = std::string(kStorePage) + package;
    return ad;
}

// Reads a configuration text into `table` (every slot is set: entries from 0,
// then empty). False, with the table left alone, when the text is not a
// configuration: not JSON, too deep, not an object, or "ads" not a list.
bool readConfiguration(const std::string& body, const std::string& what, bool cached, engine::RefPtr<AdModel>* table,
                       ConfigRead& read) {
    rapidjson::Document doc;
    std::string error;
    if (!json::parseBounded(doc, body, error, kMaxJsonDepth)) {
        engine::log("ads: %s is not JSON (%s)", what.c_str(), error.c_str());
        return false;
    }
    if (!doc.IsObject()) {
        engine::log("ads: %s is not a JSON object", what.c_str());
        return false;
    }
    auto ads = doc.FindMember("ads");
    if (ads == doc.MemberEnd() || !ads->value.IsArray()) {
        engine::log("ads: %s has no list \"ads\"", what.c_str());
        return false;
    }
    // Reset only after the refusals above, so a failed call leaves the caller's read as it was,
    // like the table.
    read = ConfigRead();
    auto ver = doc.FindMember("ver");
    if (ver != doc.MemberEnd()) {
        if (ver->value.IsInt()) read.version = ver->value.GetInt();
        else engine::log("ads: %s: \"ver\" is not an integer; counted as -1", what.c_str());
    }
    auto scale = doc.FindMember("ad_scale");
    if (scale != doc.MemberEnd()) {
        if (scale->value.IsInt64()) {
            read.hasScale = true;
            read.scale = clampScale(scale->value.GetInt64());
            if (read.scale != scale->value.GetInt64())
                engine::log("ads: %s: \"ad_scale\" %lld taken as %d", what.c_str(),
                            static_cast<long long>(scale->value.GetInt64()), read.scale);
        } else {
            engine::log("ads: %s: \"ad_scale\" is not an integer; ignored", what.c_str());
        }
    }

    // Entries are gathered here first and copied to the table at the end.
    engine::RefPtr<AdModel> entries[kMaxAds];
    int count = 0;
    const rapidjson::Value& list = ads->value;
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
        // The limit counts accepted entries, not list positions: skipped entries take no slot.
        // With a limit of 2 and a bad first entry, the second and third are still taken.
        if (count == kMaxAds) {
            engine::log("ads: %s has %u entries; the %u past the first %d are left out", what.c_str(), list.Size(),
                        list.Size() - i, kMaxAds);
            break;
        }
        if (cached) engine::log("%s", list[i].IsObject() ? "true" : "false");
        engine::RefPtr<AdModel> ad = readEntry(list[i], static_cast<int>(i));
        if (!ad) continue;
        bool twice = false;
        // Picture files are named after the id, so two entries with one id would share their
        // files. The first one in the list wins.
        for (int k = 0; k < count; ++k) twice = twice || entries[k]->m_id == ad->m_id;
        if (twice) {
            engine::log("ads: entry %u repeats the id %s; skipped", i, ad->m_id.c_str());
            continue;
        }
        if (cached) {
            ad->m_doc_ver = read.version;
            ad->m_doc_ad_scale = read.hasScale ? read.scale : 0;
        }
        // The exit flag is raised for a downloaded configuration only, while the loading flag
        // below is raised for a cached one too.
        if (!cached && !ad->m_pic_x.empty()) {
            engine::log("has exit ad");
            read.hasExit = true;
        }
        if (!ad->m_loading_url.empty()) read.hasLoading = true;
        entries[count++] = ad;
    }
    read.count = count;
    // Copies the empty slots as well, which lets go of entries left over from a longer earlier
    // list.
    for (int k = 0; k < kMaxAds; ++k) table[k] = entries[k];
    return true;
}

}  // namespace

std::string getDomain() { return g_domain; }

// Trailing slashes are cut because downConfig adds its own before the path. An empty address is
// accepted and switches the requests off; an address of the wrong form also clears the old one,
// but returns false.
bool setDomain(const std::string& address) {
    std::string a = address;
    while (!a.empty() && a.back() == '/') a.pop_back();
    if (!a.empty() && !isPictureAddress(a + "/")) {
        engine::log("ads: '%s' is no http or https address; no ad server", address.c_str());
        g_domain.clear();
        return false;
    }
    g_domain = a;
    return true;
}

std::string getAppId() { return "quillonde123456"; }

const RequestLimits& requestLimits() { return g_limits; }

void setRequestLimits(const RequestLimits& limits) { g_limits = limits; }

SDK* SDK::sdk = nullptr;
// m_ads holds the entries of the last downloaded configuration and m_oldads those read from the
// cache at start. downImage compares the two slot by slot to find pictures that changed.
engine::RefPtr<AdModel> SDK::m_ads[kMaxAds];
engine::RefPtr<AdModel> SDK::m_oldads[kMaxAds];
int SDK::ad_length = 0;
int SDK::ad_scale = 1;
int SDK::ad_ver = -1;
int SDK::status = 0;
engine::RefPtr<engine::MenuItemSprite> SDK::iconAdMenuItem;

// Remembers the generation this client was made in; the answer callback in down compares against
// it.
SDK::SDK() : m_generation(g_generation) {}

SDK::~SDK() {}

SDK* SDK::getInstance() {
    if (!sdk) {
        engine::log("init SDK........................");
        // The pointer is set before init runs, so a call to getInstance from within init would
        // find this object instead of building a second one. It stays null when memory runs out,
        // and callers then get null.
        sdk = new (std::nothrow) SDK();  // kept for the life of the process
        if (sdk) sdk->init();
    }
    return sdk;
}

void SDK::destroyInstance() {
    // Raised before the client goes, so that the next one is made with a different number. An
    // answer still under way carries the old number and is ignored even if a new client exists by
    // then.
    ++g_generation;
    if (sdk) {
        // Needs the client's own list of staged pictures, so it has to come before release.
        sdk->removeStaged();
        sdk->unscheduleAllCallbacks();
        sdk->release();
        sdk = nullptr;
    }
    for (int i = 0; i < kMaxAds; ++i) {
        m_ads[i].reset();
        m_oldads[i].reset();
    }
    ad_length = 0;
    ad_scale = 1;
    ad_ver = -1;
    status = 0;
    iconAdMenuItem.reset();
}

// Temporary files of a run that ended while it was writing.
static void removeLeftovers() {
    std::error_code ec;
    // With the error code given, a folder that cannot be opened yields an empty walk instead of an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator(writable(), ec)) {
        std::string name = e.path().filename().string();
        bool ours = startsWith(name, "ad_") || startsWith(name, "cf_");
        // The length test guards the subtraction on the next line: a name like "ad_x" is shorter
        // than the suffix, and the position would wrap round to a huge number.
        if (ours && name.size() > std::strlen(kTempSuffix) &&
            name.compare(name.size() - std::strlen(kTempSuffix), std::string::npos, kTempSuffix) == 0)
            std::filesystem::remove(e.path(), ec);
    }
}

void SDK::initConfig(engine::Node* node) {
    engine::log("initConfig......");
    if (!node) return;
    removeLeftovers();
    // Removes the timer of an earlier call, so calling initConfig again does not depend on how
    // schedule treats a key already in use.
    node->unschedule("norrim_updateRes");
    // The callback asks for the instance on each tick instead of holding a pointer, so it stays
    // usable after destroyInstance.
    node->schedule([](float dt) { SDK::getInstance()->updateRes(dt); }, 1.0f, "norrim_updateRes");
    ad_ver = getAdVersion();
}

// Runs once a second and starts at most one load at a time. After a failure it lets m_retry_wait
// ticks pass before the next request, and it stops asking once a load has finished or the tries
// are used up.
void SDK::updateRes(float) {
    engine::trace("updateRes..............");
    // status is 1 only while this method runs, so a nested call returns at once.
    if (status != 0) return;
    status = 1;
    if (!m_loaded && !isBusy()) {
        if (m_retry_wait > 0) {
            --m_retry_wait;
        } else if (m_failed_loads < kMaxConfigAttempts) {
            engine::trace("updateRes..............");
            downConfig();
        }
    }
    status = 0;
}

void SDK::downConfig() {
    engine::log("downConfig");
    if (m_config_in_flight) return;
    std::string domain = getDomain();
    if (domain.empty()) {
        if (!m_said_no_domain) engine::log("ads: no ad server address, nothing to request");
        m_said_no_domain = true;
        return;
    }
    // Set before the request goes out and cleared first thing in configAnswer, which also uses it
    // to ignore an answer nobody waits for.
    m_config_in_flight = true;
    down(domain + "/config/" + getAppId() + ".json", configFileName());
}

void SDK::down(const std::string& url, const std::string& tag) {
    auto* request = new (std::nothrow) engine::network::HttpRequest();
    if (!request) return;
    const RequestLimits& limits = requestLimits();
    // The tag decides the limits: "cf_" gets the configuration's time and size, anything else the
    // picture's. The same tag comes back with the answer and names the file to write.
    bool config = startsWith(tag, "cf_");
    request->setRequestType(engine::network::HttpRequest::Type::GET);
    request->setUrl(url);
    request->setTag(tag);
    request->setTimeouts(limits.connectSeconds, config ? limits.configSeconds : limits.pictureSeconds);
    request->setMaxResponseSize(config ? limits.configBytes : limits.pictureBytes);
    // Copied into the callback by value, because this client may be gone when the answer comes.
    // The callback reaches the client through the static pointer, never through this.
    unsigned generation = m_generation;
    request->setResponseCallback(
        [generation](engine::network::HttpClient* client, engine::network::HttpResponse* response) {
            if (sdk && sdk->m_generation == generation) sdk->onGetFinished(client, response);
        });
    engine::network::HttpClient::getInstance()->send(request);
    request->release();
}

void SDK::onGetFinished(engine::network::HttpClient*, engine::network::HttpResponse* response) {
    engine::log("onGetFinished");
    if (!response || !response->getHttpRequest()) return;
    std::string tag = response->getHttpRequest()->getTag();
    std::string url = response->getHttpRequest()->getUrl();
    if (startsWith(tag, "cf_")) configAnswer(response);
    else if (startsWith(tag, "ad_")) pictureAnswer(tag, response);
    // Reports the transfer only; the contents may still have been refused by the handler called
    // above.
    if (response->isSucceed() && response->getResponseCode() == 200)
        engine::log("download tag--->%s||url--->%s", tag.c_str(), url.c_str());
}

void SDK::configAnswer(engine::network::HttpResponse* response) {
    if (!m_config_in_flight) return;
    // Cleared before any of the returns below, so that a failed answer does not block the next
    // try.
    m_config_in_flight = false;
    if (!response->isSucceed()) {
        engine::log("Receive Error! %s\n", response->getErrorBuffer());
        configFailed("no answer");
        return;
    }
    long code = response->getResponseCode();
    if (code == 404) {
        engine::log("File not found! %s\n", response->getErrorBuffer());
        configFailed("not found");
        return;
    }
    if (code != 200) {
        engine::log("ads: the configuration request was answered with status %ld", code);
        configFailed("refused status");
        return;
    }
    const std::vector<char>* data = response->getResponseData();
    // Checked by loadAds before anything of it is used or kept.
    m_pending_config.assign(data->begin(), data->end());
    // ad_ver is the version of the cached configuration, read by getAdVersion in initConfig.
    loadAds(ad_ver);
}

void SDK::configFailed(const char* why) {
    ++m_failed_loads;
    // The pause doubles with each failure in a row up to kLastRetryTicks: first kFirstRetryTicks,
    // then 2 and 4 times that. finishLoad sets it back to 0 after a success.
    m_retry_step = m_retry_step == 0 ? kFirstRetryTicks : std::min(m_retry_step * 2, kLastRetryTicks);
    m_retry_wait = m_retry_step;
    if (m_failed_loads >= kMaxConfigAttempts) {
        removeStaged();  // no next try to keep them for
        engine::log("ads: configuration not loaded (%s); no more requests in this run after %d tries", why,
                    m_failed_loads);
    } else
        engine::log("ads: configuration not loaded (%s); the cache stays as it was, next try in %d s", why,
                    m_retry_wait);
}

// Fills m_oldads from the cached file and returns its version. Returns -1 when there is no usable
// file, which makes loadAds treat the next download as new.
int SDK::getAdVersion() {
    m_cached_count = 0;
    m_has_loading_ad = false;
    std::string path = writable() + configFileName();
    if (!fileExists(path)) {
        engine::log("not found %s", path.c_str());
        return -1;
    }
    long size = engine::FileUtils::getInstance()->getFileSize(path);
    // The size is tested before the file is read, so an oversized file is not brought into memory.
    // A negative size is caught first because the cast would turn it into a huge number.
    if (size < 0 || static_cast<size_t>(size) > requestLimits().configBytes) {
        engine::log("ads: cached configuration %s is too large; starting without it", path.c_str());
        return -1;
    }
    std::string body = engine::FileUtils::getInstance()->getStringFromFile(path);
    ConfigRead read;
    if (!readConfiguration(body, "the cached configuration", true, m_oldads, read)) {
        engine::log("ads: starting without the cached configuration %s", path.c_str());
        return -1;
    }
    if (read.hasScale) ad_scale = read.scale;
    m_cached_count = read.count;
    m_has_loading_ad = read.hasLoading;
    return read.version;
}

void SDK::loadAds(int oldVersion) {
    ConfigRead read;
    if (!readConfiguration(m_pending_config, "the downloaded configuration", false, m_ads, read)) {
        m_pending_config.clear();
        configFailed("unusable configuration");
        return;
    }
    if (read.hasScale) ad_scale = read.scale;
    if (read.hasExit) m_has_exit_ad = true;
    int newVersion = read.version;
    // With versions 3 and 3 nothing needs refreshing unless a picture file is missing; 3 and 4, or
    // -1 on either side, is an update.
    bool isUpdate = oldVersion == -1 || newVersion == -1 || oldVersion != newVersion;
    engine::log("old_ver:%d,new_ver:%d,isUpdate %s", oldVersion, newVersion, isUpdate ? "true" : "false");

    ad_length = read.count;
    m_pictures_failed = false;
    m_gone.clear();
    m_wanted.clear();
    for (int i = 0; i < ad_length; ++i)
        for (int kind = 0; kind < kKindCount; ++kind) {
            const AdKindInfo& info = kindInfo(kind);
            const std::string& address = (*m_ads[i]).*(info.url);
            // Keyed by file name, with the address and version the picture must come from. The
            // staged files, the picture answers and trimCache are all judged by this map, so it
            // must be complete before any of them runs.
            if (!address.empty()) m_wanted[pictureFileName(*m_ads[i], kind)] = Wanted{address, (*m_ads[i]).*(info.ver)};
        }
    dropStagedNotWanted();
    std::string folder = writable();
    for (int i = 0; i < ad_length; ++i) {
        AdModel* fresh = m_ads[i];
        // A picture without an address is never fetched, so only the others count as missing.
        for (int kind : {kKindExit, kKindFull, kKindBanner})
            if (!((*fresh).*(kindInfo(kind).url)).empty() && !fileExists(folder + pictureFileName(*fresh, kind)))
                isUpdate = true;
        // Once a missing file has set isUpdate it stays set for the entries that follow. That
        // costs little, as downImage still passes over pictures already present in the right
        // version.
        if (isUpdate) downImage(m_oldads[i], fresh);
    }
    // Nothing was asked for, so no picture answer will come to end the load; it has to be finished
    // here.
    if (m_picture_tags.empty()) finishLoad();
}

void SDK::downImage(AdModel* cached, AdModel* fresh) {
    if (!fresh) return;
    std::string folder = writable();
    for (int kind = 0; kind < kKindCount; ++kind) {
        const AdKindInfo& info = kindInfo(kind);
        const std::string& address = (*fresh).*(info.url);
        if (address.empty()) continue;  // nothing to fetch: the view skips this entry for this kind
        std::string name = pictureFileName(*fresh, kind);
        // A picture is kept when its slot had the same version before and the file is still there.
        // Version 4 against 4 with the file present is skipped; an empty cached slot, as on a
        // first run, leads to a fetch.
        if (cached && (*cached).*(info.ver) == (*fresh).*(info.ver) && fileExists(folder + name)) continue;
        // Arrived whole for an earlier try of this configuration: only what is missing is asked for.
        auto staged = m_staged.find(name);
        // The record must match in address and version, and the file must still have the recorded
        // size, since the record alone does not show that the file is still on the disk.
        if (staged != m_staged.end() && staged->second.what == Wanted{address, (*fresh).*(info.ver)} &&
            engine::FileUtils::getInstance()->getFileSize(folder + name + kTempSuffix) ==
                static_cast<long>(staged->second.bytes))
            continue;
        if (std::find(m_picture_tags.begin(), m_picture_tags.end(), name) != m_picture_tags.end()) continue;
        // Noted before the request is sent: an empty list is what tells pictureAnswer that the
        // last answer is in.
        m_picture_tags.push_back(name);
        down(address, name);
    }
}

void SDK::pictureAnswer(const std::string& tag, engine::network::HttpResponse* response) {
    auto it = std::find(m_picture_tags.begin(), m_picture_tags.end(), tag);
    if (it == m_picture_tags.end()) return;
    // Taken off the list whatever the outcome, so one bad picture cannot keep the load from
    // ending.
    m_picture_tags.erase(it);
    long code = response->getResponseCode();
    if (!response->isSucceed()) {
        engine::log("Receive Error! %s\n", response->getErrorBuffer());
        m_pictures_failed = true;
    } else if (code == 404) {
        // The server has no such picture: the entry shows none of this kind.
        engine::log("File not found! %s\n", response->getErrorBuffer());
        // Not a failure: the load can still succeed, and finishLoad then deletes an older file of
        // this name.
        m_gone.push_back(tag);
    } else if (code != 200) {
        engine::log("ads: picture %s was answered with status %ld", tag.c_str(), code);
        m_pictures_failed = true;
    } else {
        const std::vector<char>* data = response->getResponseData();
        std::string error;
        size_t staged = 0;
        for (const auto& entry : m_staged)
            if (entry.first != tag) staged += entry.second.bytes;
        auto wanted = m_wanted.find(tag);
        if (!checkPicture(reinterpret_cast<const unsigned char*>(data->data()), data->size(), nullptr, error)) {
            engine::log("ads: picture %s refused: %s", tag.c_str(), error.c_str());
            m_pictures_failed = true;
        } else if (wanted == m_wanted.end()) {
            engine::log("ads: picture %s is not part of the configuration; dropped", tag.c_str());
        } else if (staged + data->size() > requestLimits().cacheBytes) {
            // The entry shows no picture of this kind rather than the cache growing past its size.
            engine::log("ads: picture %s left out: the pictures of this configuration pass the cache's %zu bytes",
                        tag.c_str(), requestLimits().cacheBytes);
            m_gone.push_back(tag);
        } else if (!writeWhole(writable() + tag + kTempSuffix, data->data(), data->size())) {
            engine::log("ads: cannot write %s%s", tag.c_str(), kTempSuffix);
            m_pictures_failed = true;
        } else {
            // Recorded only after the whole file was written, so every record stands for a file
            // that was complete at that time.
            m_staged[tag] = Staged{wanted->second, data->size()};
        }
    }
    if (m_picture_tags.empty()) finishLoad();
}

void SDK::removeStaged() {
    std::string folder = writable();
    for (const auto& entry : m_staged) ::unlink((folder + entry.first + kTempSuffix).c_str());
    m_staged.clear();
}

// Keeps staged files that the new configuration still wants from the same address in the same
// version, and deletes the rest, so that finishLoad does not put an outdated picture in place.
void SDK::dropStagedNotWanted() {
    std::string folder = writable();
    for (auto it = m_staged.begin(); it != m_staged.end();) {
        auto wanted = m_wanted.find(it->first);
        if (wanted != m_wanted.end() && wanted->second == it->second.what) {
            ++it;
            continue;
        }
        ::unlink((folder + it->first + kTempSuffix).c_str());
        // erase returns the next element; the erased iterator must not be advanced.
        it = m_staged.erase(it);
    }
}

// Deletes pictures that the current configuration does not list, then the oldest of the others
// until the total fits the cap. It relies on m_wanted describing the configuration just stored.
void SDK::trimCache() {
    namespace fs = std::filesystem;
    const std::string folder = writable();
    struct Picture {
        fs::path path;
        uintmax_t bytes;
        fs::file_time_type time;
    };
    std::vector<Picture> listed;
    uintmax_t total = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        const size_t n = name.size();
        // The length test keeps n - 4 from wrapping below zero. Unfinished files end in .part and
        // are not touched here.
        if (!startsWith(name, "ad_") || n < 4 || name.compare(n - 4, 4, ".png") != 0) continue;
        std::error_code fileEc;
        if (!e.is_regular_file(fileEc)) continue;
        if (!m_wanted.count(name)) {
            fs::remove(e.path(), fileEc);
            engine::log("ads: %s is no longer listed; removed", name.c_str());
            continue;
        }
        Picture p{e.path(), e.file_size(fileEc), e.last_write_time(fileEc)};
        if (fileEc) continue;
        total += p.bytes;
        listed.push_back(std::move(p));
    }
    const uintmax_t cap = requestLimits().cacheBytes;
    if (total <= cap) return;
    // Oldest by last write first; equal times are ordered by path so that the choice does not
    // depend on the order of the folder listing.
    std::sort(listed.begin(), listed.end(),
              [](const Picture& a, const Picture& b) { return a.time != b.time ? a.time < b.time : a.path < b.path; });
    for (const Picture& p : listed) {
        if (total <= cap) break;
        std::error_code fileEc;
        // The total goes down only for a file that was really removed. With a cap of 100 and
        // pictures of 50, 40 and 30 bytes, removing the oldest brings 120 to 70 and the loop
        // stops.
        if (!fs::remove(p.path, fileEc)) continue;
        total -= p.bytes;
        engine::log("ads: %s removed, the oldest picture while the cache passed %ju bytes",
                    p.path.filename().string().c_str(), cap);
    }
}

// All pictures of a configuration answer are in: keep the new state whole, or none of it.
void SDK::finishLoad() {
    std::string folder = writable();
    if (m_pictures_failed) {
        // What arrived whole stays staged for the next try.
        m_gone.clear();
        m_pending_config.clear();
        configFailed("pictures missing");
        return;
    }
    for (const auto& entry : m_staged) {
        const std::string& tag = entry.first;
        // rename replaces an older picture of the same name in one step, so a reader finds either
        // the old file or the new one.
        if (std::rename((folder + tag + kTempSuffix).c_str(), (folder + tag).c_str()) != 0) {
            engine::log("ads: cannot put %s in place; the cached configuration stays as it was", tag.c_str());
            removeStaged();
            m_pending_config.clear();
            configFailed("cannot write");
            return;
        }
    }
    m_staged.clear();
    // Pictures the server no longer has, or that did not fit, lose their old file too; otherwise
    // an outdated picture would be shown for the new entry.
    for (const std::string& tag : m_gone) ::unlink((folder + tag).c_str());
    m_gone.clear();
    // The configuration goes last: it says which pictures the folder holds.
    if (!replaceFile(folder + configFileName(), m_pending_config.data(), m_pending_config.size())) {
        engine::log("ads: cannot write %s", configFileName().c_str());
        m_pending_config.clear();
        configFailed("cannot write");
        return;
    }
    m_pending_config.clear();
    trimCache();
    // Stops updateRes from asking again. The counters below return to their starting values only
    // on this path.
    m_loaded = true;
    m_failed_loads = 0;
    m_retry_step = 0;
    m_retry_wait = 0;
}

// Returns null when there is nothing to show. quiet silences the "not found" and trace lines only;
// a file that is present but refused is still logged.
engine::Texture2D* SDK::loadPicture(AdModel* ad, int kind, bool quiet) {
    if (!ad || kind < 0 || kind >= kKindCount) return nullptr;
    if (((*ad).*(kindInfo(kind).url)).empty()) return nullptr;
    std::string path = writable() + pictureFileName(*ad, kind);
    if (!fileExists(path)) {
        if (!quiet) engine::log("not found %s", path.c_str());
        return nullptr;
    }
    if (!quiet) engine::trace("getImage %s", path.c_str());
    long size = engine::FileUtils::getInstance()->getFileSize(path);
    // The file is tested again although it was checked before it was stored, because it may have
    // changed on the disk or the limits may differ since.
    if (size <= 0 || static_cast<size_t>(size) > requestLimits().pictureBytes) {
        engine::log("ads: picture %s refused: %ld bytes", path.c_str(), size);
        return nullptr;
    }
    std::vector<unsigned char> bytes = engine::FileUtils::getInstance()->getDataFromFile(path);
    engine::Image image;
    std::string error;
    if (!checkPicture(bytes.data(), bytes.size(), &image, error)) {
        engine::log("ads: picture %s refused: %s", path.c_str(), error.c_str());
        return nullptr;
    }
    return engine::Texture2D::create(std::move(image));
}

// Reads and decodes the file anew on every call, so a caller that needs the picture often should
// hold on to the sprite. Null when loadPicture has nothing.
engine::Sprite* SDK::getImage(AdModel* ad, int kind) {
    engine::Texture2D* texture = loadPicture(ad, kind, false);
    return texture ? engine::Sprite::createWithTexture(texture) : nullptr;
}

}  // namespace norrim
