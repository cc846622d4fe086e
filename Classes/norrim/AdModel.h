#pragma once

#include <string>

#include "engine/Ref.h"

namespace norrim {

// One promoted app of the ad configuration: its id, package, store link and, per
// picture kind, the picture's address and version.
class AdModel : public engine::Ref {
public:
    static AdModel* create();

    int m_doc_ad_scale = 0;
    int m_doc_ver = 0;
    int m_picx_ver = 0;
    int m_picy_ver = 0;
    int m_banner_ver = 0;
    int m_loading_ver = 0;
    int m_icon_ver = 0;
    int m_pause_ver = 0;
    int m_fail_ver = 0;
    std::string m_id;
    std::string m_package_name;
    std::string m_pic_x;
    std::string m_pic_y;
    std::string m_banner_url;
    std::string m_loading_url;
    std::string m_icon_url;
    std::string m_pause_url;
    std::string m_fail_url;
    std::string m_store_url;
};

// The picture kinds, numbered as getImage and the tap handlers take them.
enum AdKind { kKindExit = 0, kKindFull, kKindBanner, kKindLoading, kKindIcon, kKindPause, kKindFail, kKindCount };

struct AdKindInfo {
    const char* urlKey;
    const char* verKey;
    const char* filePrefix;
    std::string AdModel::*url;
    int AdModel::*ver;
};

// Indexed by AdKind.
const AdKindInfo& kindInfo(int kind);

// The picture file of an entry in the writable folder, e.g. "ad_x_<id>.png". The id
// has been checked to be a plain name when the entry was read.
std::string pictureFileName(const AdModel& ad, int kind);

// The rules for text from the server that ends up in a file name or a link.
bool isPlainId(const std::string& id);
bool isPackageName(const std::string& name);
bool isPictureAddress(const std::string& url);

}  // namespace norrim
