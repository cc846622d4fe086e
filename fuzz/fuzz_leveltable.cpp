// The level table "e_g.json" (the input is its JSON; the harness encodes it as shipped),
// and the bounded parse every game document goes through.
#include "BaseData.h"
#include "FuzzSupport.h"
#include "JsonParse.h"
#include "Level.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rapidjson::Document doc;
    std::string why;
    json::parseBounded(doc, reinterpret_cast<const char*>(data), size, why);
    fuzzsupport::write("e_g.json",
                       BaseData::saveData(reinterpret_cast<const char*>(data), static_cast<unsigned>(size)));
    engine::FileUtils::getInstance()->purgeCachedEntries();
    Level::resetLevelsForTest();
    Level** levels = Level::getLevels();
    // every record is read through, as the level map and the round do
    static volatile long long sink;
    for (int n = 0; n < Level::kLevels; ++n)
        if (levels[n]) sink = sink + levels[n]->GetTargetSum() + levels[n]->moves + levels[n]->showNum;
    Level::resetLevelsForTest();
    return 0;
}
