// An economy update with a long daily-reward section: the check and install of the
// downloaded file, and the next start on the installed one. Argument pairs are the
// cycle and the numbered days past it (only the file's size notices those);
// 366 + 58,000 is a year's cycle padded to 3.9 MB encoded, just under the 4 MiB cap.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "BaseData.h"
#include "engine/testing/Harness.h"
#include "purchase/ConfigSystem.h"
#include "purchase/DailyRewordSystem.h"
#include "purchase/EconomyState.h"
#include "purchase/purchaseAPI.h"

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The shipped configuration with its daily section replaced and the update's members added.
std::string updateText(int cycle, int extra) {
    std::string json = readText(std::string(QUILL_SOURCE_DIR) + "content/economy/e_c.json");
    const size_t at = json.find("\"DailyRewordSystem\"");
    size_t open = json.find('{', at);
    int depth = 0;
    size_t close = open;
    for (; close < json.size(); ++close) {
        if (json[close] == '{') ++depth;
        if (json[close] == '}' && --depth == 0) break;
    }
    std::string days = "{\"active\":true,\"cycle\":" + std::to_string(cycle);
    for (int d = 1; d <= cycle + extra; ++d)
        days += ",\"" + std::to_string(d) +
                "\":{\"type\":\"coins\",\"kind\":\"coins\",\"count\":" + std::to_string(d % 97 + 1) + "}";
    days += "}";
    json.replace(open, close + 1 - open, days);
    const size_t last = json.rfind('}');
    json.insert(last, ",\"PngURL\":\"\",\"OnlyUpdatePlist\":true");
    size_t version = json.find("\"Version\"");
    size_t quote = json.find('"', json.find(':', version));
    json.replace(quote, json.find('"', quote + 1) + 1 - quote, "\"99\"");
    return BaseData::saveData(json.data(), static_cast<unsigned>(json.size()));
}

struct Economy {
    engine::testkit::Harness harness;
    std::string folder = harness.writablePath();
    std::string packaged = folder + "packaged.json";

    Economy() {
        const std::string json = readText(std::string(QUILL_SOURCE_DIR) + "content/economy/e_c.json");
        writeText(packaged, BaseData::saveData(json.data(), static_cast<unsigned>(json.size())));
    }
    ~Economy() { purchase::resetEconomyState(); }
    void start() {
        purchase::resetEconomyState();
        purchaseAPI::initPurchaseSystem(packaged, "default1.png");
    }
};

// The downloaded file's check and install (the update decision on the main thread).
void BM_InstallUpdate(benchmark::State& state) {
    Economy economy;
    const std::string update = updateText(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    economy.start();
    bool installed = false;
    for (auto _ : state) {
        state.PauseTiming();
        std::remove((economy.folder + "purchase_default.plist").c_str());
        writeText(economy.folder + "purchase_online.plist", update);
        state.ResumeTiming();
        purchase::ConfigSystem::getInstance()->onGetFinished("purchase_online.plist");
        state.PauseTiming();
        installed = std::ifstream(economy.folder + "purchase_default.plist").good();
        state.ResumeTiming();
    }
    state.counters["installed"] = installed ? 1 : 0;
    state.counters["MB"] = static_cast<double>(update.size()) / 1e6;
}
BENCHMARK(BM_InstallUpdate)->Args({7, 0})->Args({366, 58000})->Args({50000, 0})->Unit(benchmark::kMillisecond);

// A start of the economy on that installed file (what every later start of the game does).
void BM_StartOnUpdate(benchmark::State& state) {
    Economy economy;
    writeText(economy.folder + "purchase_default.plist",
              updateText(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    writeText(economy.folder + "purchase_default.png", "companion");
    for (auto _ : state) economy.start();
    state.counters["cycle"] = purchase::DailyRewordSystem::getRewordDaysCycle();
}
BENCHMARK(BM_StartOnUpdate)->Args({7, 0})->Args({366, 58000})->Args({50000, 0})->Unit(benchmark::kMillisecond);

}  // namespace
