#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "purchase/ConfigSystem.h"

namespace purchase {

// The stock of every configured prop, read from and written to the encoded store at
// every call. Life props act on the lives instead of a stock. A name that is not
// configured is logged and treated as a prop with nothing in stock and no price.
class PropSystem : public engine::Node {
public:
    static PropSystem* startPropSystem(const std::vector<PropDate*>& props);
    static PropSystem* getInstance() { return _instance; }
    // Drops the instance (tests).
    static void stopPropSystem();
    static std::string getSdKeyByName(const std::string& name);

    std::vector<std::string> getPropKindNames() const { return _propNames; }
    PropDate* findPropByName(const std::string& name) const;
    int getPropsCount(const std::string& name) const;
    std::string getPropPurchaseWay(const std::string& name) const;
    float getPropPrice(const std::string& name) const;
    bool useProps(const std::string& name);
    bool buyProps(const std::string& name);
    void buyProps(const std::string& name, const std::function<bool()>& onDone);
    bool usePropsWithPurchase(const std::string& name);
    void addProps(const std::string& name, int n);

    ~PropSystem() override;

private:
    PropDate* findOrLog(const std::string& name) const;

    static PropSystem* _instance;
    std::vector<PropDate*> _props;
    std::vector<std::string> _propNames;
};

}  // namespace purchase
