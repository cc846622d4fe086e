#pragma once
// The ad client against a server of the test's own on 127.0.0.1: configurations
// and pictures made here, runs of the client started and pumped to rest, and a
// look at what the writable folder holds afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HostBridge.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "engine/network/HttpClient.h"
#include "engine/testing/Harness.h"
#include "engine/testing/HttpTestServer.h"
#include "foundation/HostRecorder.h"
#include "norrim/SDK.h"

namespace adtest {

using engine::testkit::HttpAnswer;

// A PNG of w x h pixels of one colour (stored deflate, so any size stays small to make).
std::string pngBytes(int w, int h, uint32_t rgba);
// A PNG whose header claims w x h pixels and whose data is nonsense.
std::string pngHeaderOnly(int w, int h);

// One promoted app of a test configuration.
struct Entry {
    std::string id;
    std::string package;
    // kind -> version; an address on the test server is made for each.
    std::map<int, int> pictures;
    // Members written as they are, e.g. {"m_pic_x", "7"}; they replace generated ones.
    std::map<std::string, std::string> raw;
};

struct AdTest : ::testing::Test {
    std::unique_ptr<engine::testkit::Harness> h;
    engine::testkit::HttpTestServer server;
    std::shared_ptr<HostRecorder> host = std::make_shared<HostRecorder>();
    engine::RefPtr<engine::Node> holder;  // the node the request tick runs on
    std::string root;                     // the harness's folder; the writable folder is root + "cache/"
    std::set<std::string> outsideBefore;

    void SetUp() override;
    void TearDown() override;

    static std::string configPath() { return "/config/" + norrim::getAppId() + ".json"; }
    std::string cacheDir() const { return root + "cache/"; }
    std::string cacheFile() const { return cacheDir() + "cf_" + norrim::getAppId() + ".json"; }

    // The picture a test server serves for (id, kind, version): its colour tells them apart.
    static std::string pictureFor(const std::string& id, int kind, int version);
    static std::string picturePath(const std::string& id, int kind) {
        return "/pic/" + id + "_" + std::to_string(kind) + ".png";
    }
    static std::string fileName(const std::string& id, int kind);

    // The configuration text; every picture gets its address on the server.
    std::string config(int ver, const std::vector<Entry>& entries, const std::string& extra = "") const;
    // Serves the configuration and each entry's pictures.
    void serve(int ver, const std::vector<Entry>& entries, const std::string& extra = "");

    // A new run of the client (as after a restart): forgets it, starts it on `holder`.
    void startRun();
    // Steps frames until the client rests: loaded, or a load failed and nothing is on its way.
    bool pumpUntilSettled(int maxFrames = 20000);
    bool pumpUntil(const std::function<bool()>& done, int maxFrames = 20000);
    // A whole run: start, pump to rest.
    void run() {
        startRun();
        ASSERT_TRUE(pumpUntilSettled());
    }
    // Steps game time quickly (no waiting for the network).
    void stepSeconds(float seconds) { h->advance(seconds); }

    size_t requests(const std::string& path) const { return server.requestCount(path); }
    size_t pictureRequests() const;

    std::string readFile(const std::string& path) const;
    bool exists(const std::string& path) const;
    // Every file in the writable folder, by name.
    std::map<std::string, std::string> cacheContents() const;
    // Files under the harness's folder that are not in the writable folder and were not there at the start.
    std::vector<std::string> strayFiles() const;
    // No stray file, no temporary file left in the writable folder.
    void expectTidy() const;

    norrim::SDK* sdk() const { return norrim::SDK::getInstance(); }
    std::vector<std::string> hostUrls();
};

}  // namespace adtest
