#pragma once
// A clean engine and a clean economy per test: a stepped clock, a wall clock the test
// sets, and configurations written from the shipped readable source with changes.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/pointer.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "BaseData.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scheduler.h"
#include "engine/testing/Harness.h"
#include "purchase/ConfigSystem.h"
#include "purchase/Date.h"
#include "purchase/EconomyState.h"
#include "purchase/StageFileUtils.h"
#include "purchase/purchaseAPI.h"

namespace economytest {

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The game's data-file encoding.
inline std::string encodeData(const std::string& text) {
    return ::BaseData::saveData(text.data(), static_cast<unsigned>(text.size()));
}

inline std::string toJson(const rapidjson::Value& v) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    v.Accept(writer);
    return out.GetString();
}

using engine::testkit::localMoment;

class EconomyTest : public ::testing::Test {
protected:
    void SetUp() override {
        purchase::resetEconomyState();
        harness = std::make_unique<engine::testkit::Harness>();
        now = std::make_shared<std::atomic<time_t>>(localMoment(2024, 3, 15, 12, 0, 0));
        auto clock = now;
        engine::setWallClock([clock]() { return clock->load(); });
        config = shippedConfig();
    }

    void TearDown() override {
        waitForDownloads();
        purchase::resetEconomyState();
        harness.reset();
    }

    void setNow(int year, int month, int day, int hour, int minute, int second) {
        now->store(localMoment(year, month, day, hour, minute, second));
    }
    void addSeconds(long seconds) { now->store(now->load() + seconds); }

    // Stores the date stamp of the given moment, then puts the clock back where it was.
    void storeStampAt(int year, int month, int day, int hour, int minute, int second) {
        const time_t keep = now->load();
        setNow(year, month, day, hour, minute, second);
        purchase::Date::storeCurrentDate();
        now->store(keep);
    }

    static rapidjson::Document parse(const std::string& json) {
        rapidjson::Document doc;
        doc.Parse(json.c_str());
        EXPECT_FALSE(doc.HasParseError());
        return doc;
    }

    static std::string shippedSource() {
        return readText(engine::testkit::Harness::sourceDir() + "content/economy/e_c.json");
    }
    static rapidjson::Document shippedConfig() { return parse(shippedSource()); }

    // Sets a member by JSON pointer ("/cfg_purchase/LifeSystem/oneLifeTime") from JSON text.
    static void set(rapidjson::Document& doc, const char* pointer, const std::string& json) {
        rapidjson::Document value(&doc.GetAllocator());
        value.Parse(json.c_str());
        ASSERT_FALSE(value.HasParseError()) << json;
        rapidjson::Pointer(pointer).Set(doc, value);
    }
    static void erase(rapidjson::Document& doc, const char* pointer) {
        ASSERT_TRUE(rapidjson::Pointer(pointer).Erase(doc)) << pointer;
    }

    std::string writable() const { return harness->writablePath(); }

    // Writes `doc` encoded under `name` in the writable folder; returns the full path.
    std::string writeConfig(const rapidjson::Value& doc, const std::string& name = "cfg.json") {
        const std::string path = writable() + name;
        writeText(path, encodeData(toJson(doc)));
        return path;
    }

    // Starts the economy on `config` (the test's configuration).
    void start() { purchaseAPI::initPurchaseSystem(writeConfig(config), "default1.png"); }

    // A new run of the program: the economy's memory goes, the store stays.
    void restart() {
        waitForDownloads();
        purchase::resetEconomyState();
        start();
    }

    // Steps whole seconds, one frame each (the economy's timers tick once a second).
    void tick(int seconds) { harness->step(seconds, 1.0f); }

    // Steps frames until no update worker runs and nothing waits for the main thread.
    bool waitForDownloads(int maxMs = 15000) {
        auto* scheduler = engine::Director::getInstance()->getScheduler();
        for (int waited = 0; waited < maxMs; waited += 2) {
            if (purchase::ConfigSystem::runningDownloads() == 0 && scheduler->getFunctionsToBePerformedCount() == 0)
                return true;
            harness->step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    int stored(const char* name, int fallback = -12345) const {
        return purchase::StageFileUtils::getIntegerDataFromSD(name, fallback);
    }
    void store(const char* name, int value) { purchase::StageFileUtils::saveIntegerDataToSD(name, value); }

    std::unique_ptr<engine::testkit::Harness> harness;
    std::shared_ptr<std::atomic<time_t>> now;
    rapidjson::Document config;
};

}  // namespace economytest
