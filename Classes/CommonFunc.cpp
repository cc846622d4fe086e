/*
 * Gathers independent static helpers that empty node lists, draw a node into a texture and read
 * the local time.
 */
#include "CommonFunc.h"

#include <cstdio>

#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/RenderTexture.h"

void CommonFunc::cleanUpArrayList(std::vector<engine::RefPtr<engine::Node>>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]) list[i]->removeFromParentAndCleanup(true);
    }
    list.clear();
}

engine::RenderTexture* CommonFunc::screenshot(engine::Node* node) {
    engine::Size size = engine::Director::getInstance()->getVisibleSize();
    engine::RenderTexture* texture =
        engine::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!texture) return nullptr;
    texture->begin();
    // A null node is allowed: the texture is still returned, with nothing drawn into it.
    if (node) node->visit();
    texture->end();
    return texture;
}

struct tm* CommonFunc::get_date_now() {
    // One buffer per thread: the next call on the same thread overwrites the earlier result.
    static thread_local struct tm now;
    now = engine::localTimeNow();
    return &now;
}

std::string CommonFunc::get_string_date_now() {
    struct tm now = engine::localTimeNow();
    char text[64] = {0};
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 1 print as 2024-02.
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                  now.tm_hour, now.tm_min, now.tm_sec);
    return text;
}
