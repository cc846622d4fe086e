/*
 * Makes small PNG pictures and JSON configurations in memory, serves them from a local HTTP server
 * and drives the ad client against them. A test calls serve(), starts a run and pumps frames until
 * the client rests, then checks the cache folder, the server's request list and the calls the host
 * recorded. Domain, request limits, host and client instance outlive a fixture, so SetUp sets them
 * and TearDown clears them. The makers give the same bytes for the same arguments, so a test can
 * rebuild what it expects to find on disk.
 */
#include "ads/AdFixture.h"

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace adtest {

namespace fs = std::filesystem;

namespace {

// High byte first, as PNG stores its numbers: 8 becomes 00 00 00 08.
void put32(std::string& out, uint32_t v) {
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

// The length counts the data alone, but the checksum covers the type and the data. An empty IEND
// therefore has length 0 and a checksum over its four letters. `type` must have four characters.
void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

std::string header(int w, int h) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    put32(ihdr, static_cast<uint32_t>(w));
    put32(ihdr, static_cast<uint32_t>(h));
    // The explicit 5 keeps the three zero bytes, which would otherwise end the string. With two
    // sizes of 4 bytes each, IHDR gets its required 13.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA
    chunk(png, "IHDR", ihdr);
    return png;
}

}  // namespace

std::string pngBytes(int w, int h, uint32_t rgba) {
    std::string raw;
    for (int y = 0; y < h; ++y) {
        // Each row starts with its filter byte; 0 means the pixels are stored unfiltered.
        raw += '\0';
        for (int x = 0; x < w; ++x) {
            raw += static_cast<char>(rgba >> 24);
            raw += static_cast<char>(rgba >> 16);
            raw += static_cast<char>(rgba >> 8);
            raw += static_cast<char>(rgba);
        }
    }
    // compressBound gives the worst case. compress() then lowers `size` to the bytes really
    // written, and the resize cuts off the rest.
    uLongf size = compressBound(raw.size());
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    packed.resize(size);
    std::string png = header(w, h);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}

std::string pngHeaderOnly(int w, int h) {
    std::string png = header(w, h);
    // The chunk checksums are right, so a reader gets as far as the pixel data. There the bytes
    // 0x78 0x78 fail the zlib header test, since 0x7878 is not a multiple of 31.
    chunk(png, "IDAT", std::string(64, 'x'));
    chunk(png, "IEND", "");
    return png;
}

void AdTest::SetUp() {
    engine::testkit::HarnessOptions options;
    const char* build = std::getenv("QUILL_BINARY_DIR");
    options.resourceRoot = std::string(build && *build ? build : ".") + "/Resources/";
    options.resolutionOrder = {"altas/", "bg/", "data/", "font/", "map/", "mp3/", "scenes/", "ui_small2/"};
    h = std::make_unique<engine::testkit::Harness>(options);
    root = h->writablePath();
    fs::create_directories(cacheDir());
    engine::FileUtils::getInstance()->setWritablePath(cacheDir());
    engine::UserDefault::getInstance()->reload();
    // The cache folder exists by now, so its own entry is part of this snapshot; created later, it
    // would count as a stray file.
    for (const auto& e : fs::recursive_directory_iterator(root)) outsideBefore.insert(e.path().string());
    engine::HostBridge::setHost(host);
    ASSERT_TRUE(server.start());
    norrim::setDomain(server.url(""));
    norrim::RequestLimits limits;
    limits.connectSeconds = 5;
    limits.configSeconds = 5;
    limits.pictureSeconds = 5;
    norrim::setRequestLimits(limits);
    norrim::SDK::destroyInstance();
    holder = engine::Node::create();
    // A screen under the promotions that push scenes of their own.
    engine::Director::getInstance()->runWithScene(engine::Scene::create());
    h->step(1);
}

void AdTest::TearDown() {
    // Before the server and the harness go, so no answer outlives the test.
    engine::network::HttpClient::destroyInstance();
    norrim::SDK::destroyInstance();
    holder.reset();
    norrim::setDomain("");
    norrim::setRequestLimits(norrim::RequestLimits());
    engine::HostBridge::setHost(nullptr);
    server.stop();
    h.reset();
}

// Red comes from the id, green from the kind, blue from the version: "beta", 4, 5 gives 112, 140,
// 200. Blue repeats every 32 versions, so versions compared in a test must be closer together than
// that.
std::string AdTest::pictureFor(const std::string& id, int kind, int version) {
    uint32_t hash = 0;
    for (char c : id) hash = hash * 31 + static_cast<unsigned char>(c);
    uint32_t r = 40 + hash % 200, g = 30 * kind + 20, b = (40 * version) % 256;
    return pngBytes(8, 4, (r << 24) | (g << 16) | (b << 8) | 0xff);
}

// `kind` is the index into the table and must be 0 to 6; config() orders its two key tables the
// same way.
std::string AdTest::fileName(const std::string& id, int kind) {
    static const char* prefixes[] = {"ad_x_",    "ad_y_",     "ad_banner_", "ad_loading_",
                                     "ad_icon_", "ad_pause_", "ad_fail_"};
    return std::string(prefixes[kind]) + id + ".png";
}

// The members of an entry go through a sorted map, so the text does not depend on the order they
// were set in. `extra` must bring its own leading comma. Nothing is escaped.
std::string AdTest::config(int ver, const std::vector<Entry>& entries, const std::string& extra) const {
    static const char* urlKeys[] = {"m_pic_x",    "m_pic_y",     "m_banner_url", "m_loading_url",
                                    "m_icon_url", "m_pause_url", "m_fail_url"};
    static const char* verKeys[] = {"m_picx_ver", "m_picy_ver",  "m_banner_ver", "m_loading_ver",
                                    "m_icon_ver", "m_pause_ver", "m_fail_ver"};
    std::ostringstream out;
    out << "{\"ver\":" << ver << extra << ",\"ads\":[";
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        std::map<std::string, std::string> members;
        members["m_id"] = "\"" + e.id + "\"";
        members["m_package_name"] = "\"" + e.package + "\"";
        for (const auto& [kind, version] : e.pictures) {
            members[urlKeys[kind]] = "\"" + server.url(picturePath(e.id, kind)) + "\"";
            members[verKeys[kind]] = std::to_string(version);
        }
        for (const auto& [key, value] : e.raw) {
            // An empty raw value takes the generated member out, which is how a test leaves out a
            // required one.
            if (value.empty()) members.erase(key);
            else members[key] = value;
        }
        out << (i ? "," : "") << "{";
        bool first = true;
        for (const auto& [key, value] : members) {
            out << (first ? "" : ",") << "\"" << key << "\":" << value;
            first = false;
        }
        out << "}";
    }
    out << "]}";
    return out.str();
}

void AdTest::serve(int ver, const std::vector<Entry>& entries, const std::string& extra) {
    server.setAnswer(configPath(), HttpAnswer::text(200, config(ver, entries, extra)));
    for (const Entry& e : entries)
        for (const auto& [kind, version] : e.pictures)
            server.setAnswer(picturePath(e.id, kind), HttpAnswer::text(200, pictureFor(e.id, kind, version)));
}

void AdTest::startRun() {
    norrim::SDK::destroyInstance();
    holder = engine::Node::create();
    sdk()->initConfig(holder);
}

// Steps before it asks, so at least one frame runs even if `done` already holds. The default 20000
// frames take at least 20 seconds of real time before it gives up.
bool AdTest::pumpUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        h->step(1);
        if (done()) return true;
        // Real time for the network between frames; the game's clock moves by frames only.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool AdTest::pumpUntilSettled(int maxFrames) {
    return pumpUntil(
        [this] {
            norrim::SDK* s = sdk();
            // A client that has not sent its first request is not busy either, so being idle is
            // not enough: it must also have loaded or failed.
            return !s->isBusy() && (s->isLoaded() || s->failedLoads() > 0);
        },
        maxFrames);
}

size_t AdTest::pictureRequests() const {
    size_t n = 0;
    for (const auto& r : server.requests())
        if (r.path.rfind("/pic/", 0) == 0) ++n;
    return n;
}

std::string AdTest::readFile(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A missing file yields an empty string, the same as an empty one; use exists() to tell them
    // apart.
    out << in.rdbuf();
    return out.str();
}

bool AdTest::exists(const std::string& path) const { return fs::exists(path); }

std::map<std::string, std::string> AdTest::cacheContents() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(cacheDir())) {
        std::string name = e.path().filename().string();
        if (name == "UserDefault.xml") continue;  // the stored settings live here too
        files[name] = readFile(e.path().string());
    }
    return files;
}

std::vector<std::string> AdTest::strayFiles() const {
    std::vector<std::string> stray;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string path = e.path().string();
        if (outsideBefore.count(path) || path.rfind(cacheDir(), 0) == 0) continue;
        stray.push_back(path);
    }
    // Nothing may appear in the cache folder's subfolders either.
    for (const auto& e : fs::recursive_directory_iterator(cacheDir()))
        if (e.path().parent_path().string() + "/" != cacheDir()) stray.push_back(e.path().string());
    return stray;
}

void AdTest::expectTidy() const {
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(strayFiles().empty()) << strayFiles().front();
    for (const auto& [name, bytes] : cacheContents())
        EXPECT_EQ(name.find(".part"), std::string::npos) << "temporary file left: " << name;
}

std::vector<std::string> AdTest::hostUrls() {
    std::vector<std::string> urls;
    for (const auto& call : host->calls())
        if (call.method == "jumpToUrl" && !call.args.empty()) urls.push_back(call.args[0].s);
    return urls;
}

}  // namespace adtest
