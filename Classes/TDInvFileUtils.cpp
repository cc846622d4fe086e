#include "TDInvFileUtils.h"

#include "purchase/TDInvFileUtils.h"

// The economy's helper does the work; this one keeps the older reading that ends at a zero byte.

std::string TDInvFileUtils::getFileByName(std::string name) {
    return purchase::TDInvFileUtils::getFileByName(name).c_str();
}

void TDInvFileUtils::saveFile(const char* text, std::string name) {
    purchase::TDInvFileUtils::saveFile(text ? text : "", name);
}
