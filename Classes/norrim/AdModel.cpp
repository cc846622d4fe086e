/*
 * Holds the table that ties each picture kind to its JSON keys, file prefix and AdModel members,
 * and the checks for text used in file names and links. Code can handle all kinds in one loop by
 * reading a row through kindInfo and applying its member pointers to an entry.
 */
#include "norrim/AdModel.h"

#include <new>

namespace norrim {

namespace {

// Rows must stand in AdKind order, since the kind is used directly as the index.
const AdKindInfo kKinds[kKindCount] = {
    {"m_pic_x", "m_picx_ver", "ad_x_", &AdModel::m_pic_x, &AdModel::m_picx_ver},
    {"m_pic_y", "m_picy_ver", "ad_y_", &AdModel::m_pic_y, &AdModel::m_picy_ver},
    {"m_banner_url", "m_banner_ver", "ad_banner_", &AdModel::m_banner_url, &AdModel::m_banner_ver},
    {"m_loading_url", "m_loading_ver", "ad_loading_", &AdModel::m_loading_url, &AdModel::m_loading_ver},
    {"m_icon_url", "m_icon_ver", "ad_icon_", &AdModel::m_icon_url, &AdModel::m_icon_ver},
    {"m_pause_url", "m_pause_ver", "ad_pause_", &AdModel::m_pause_url, &AdModel::m_pause_ver},
    {"m_fail_url", "m_fail_ver", "ad_fail_", &AdModel::m_fail_url, &AdModel::m_fail_ver},
};

constexpr size_t kMaxIdLength = 64;
constexpr size_t kMaxPackageLength = 128;
constexpr size_t kMaxAddressLength = 2048;

bool isAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

AdModel* AdModel::create() {
    AdModel* ad = new (std::nothrow) AdModel();
    if (ad) ad->autorelease();
    return ad;
}

// The index is not checked: kind must lie between 0 and kKindCount - 1.
const AdKindInfo& kindInfo(int kind) { return kKinds[kind]; }

std::string pictureFileName(const AdModel& ad, int kind) {
    return std::string(kKinds[kind].filePrefix) + ad.m_id + ".png";
}

bool isPlainId(const std::string& id) {
    // Slashes and dots are refused, so an id cannot lead pictureFileName out of its folder.
    if (id.empty() || id.size() > kMaxIdLength) return false;
    for (char c : id)
        if (!isAsciiAlnum(c) && c != '_' && c != '-') return false;
    return true;
}

bool isPackageName(const std::string& name) {
    if (name.empty() || name.size() > kMaxPackageLength || name.front() == '.' || name.back() == '.') return false;
    for (char c : name)
        if (!isAsciiAlnum(c) && c != '_' && c != '.') return false;
    return true;
}

bool isPictureAddress(const std::string& url) {
    if (url.size() > kMaxAddressLength) return false;
    // A text shorter than the prefix simply compares unequal, so an empty address is refused too.
    if (url.compare(0, 7, "http://") != 0 && url.compare(0, 8, "https://") != 0) return false;
    // The cast keeps bytes above 0x7f from turning negative where char is signed, which would
    // refuse them as control characters.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    return true;
}

}  // namespace norrim
