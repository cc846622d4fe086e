// The economy configuration "e_c.json" as the packaged file (taken system by system) and
// as a downloaded update (checked whole, then the update decision). The input is the JSON;
// addresses in it are blanked so that nothing is fetched.
#include <rapidjson/stringbuffer.h>
#include <cstdio>
#include <cstring>
#include <rapidjson/writer.h>

#include "BaseData.h"
#include "FuzzSupport.h"
#include "JsonParse.h"
#include "purchase/ConfigSystem.h"

namespace {

std::string withoutAddresses(const uint8_t* data, size_t size) {
    rapidjson::Document doc;
    std::string why;
    if (!json::parseBounded(doc, reinterpret_cast<const char*>(data), size, why) || !doc.IsObject())
        return std::string(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"PlistURL", "PngURL"})
        if (doc.HasMember(name) && doc[name].IsString()) doc[name].SetString("", doc.GetAllocator());
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    doc.Accept(writer);
    return out.GetString();
}

const char* const kPackaged =
    "{\"cfg_purchase\":{\"LifeSystem\":{\"active\":true,\"initLives\":5,\"defaultMaxLives\":5,\"oneLifeTime\":1800,"
    "\"purchaseMaxLives\":10,\"unLimitedTime\":3600},\"DailyRewordSystem\":{\"active\":false,\"cycle\":0},"
    "\"PropSystem\":{\"active\":true,\"AllProps\":{}},\"VirtualCoinSystem\":{\"active\":true,\"AllShops\":{}},"
    "\"SpinWheel\":{\"active\":false}},\"PlistURL\":\"\",\"Version\":\"1.0\",\"DirectlyShopStr\":\"null\"}";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string json = withoutAddresses(data, size);
    const std::string encoded = BaseData::saveData(json.data(), static_cast<unsigned>(json.size()));
    using purchase::ConfigSystem;

    // as the packaged file
    const std::string packaged = fuzzsupport::write("e_c.json", encoded);
    ConfigSystem::destroyInstance();
    ConfigSystem* config = ConfigSystem::LoadConfig(packaged, "default1.png");
    config->getProbArr();
    config->getDailyRewordDateArray();
    ConfigSystem::destroyInstance();

    // as an update arriving for a sound packaged file
    fuzzsupport::write("sound.json", BaseData::saveData(kPackaged, static_cast<unsigned>(std::strlen(kPackaged))));
    config = ConfigSystem::LoadConfig(fuzzsupport::folder() + "sound.json", "default1.png");
    fuzzsupport::write("purchase_online.plist", encoded);
    config->onGetFinished("purchase_online.plist");
    ConfigSystem::destroyInstance();
    std::remove((fuzzsupport::folder() + "purchase_default.plist").c_str());
    fuzzsupport::endOfInput();
    return 0;
}
