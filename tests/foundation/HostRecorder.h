#pragma once
// A host that records every call into it, can lack chosen methods, and can play the
// host's answers from a thread of its own.
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "MyJniHelper.h"
#include "engine/HostBridge.h"

struct RecordedCall {
    std::string className;
    std::string method;
    std::string signature;
    std::vector<engine::HostValue> args;
};

class HostRecorder : public engine::HostPlatform {
public:
    bool hasStaticMethod(const std::string& className, const std::string& methodName,
                         const std::string& signature) override {
        std::lock_guard<std::mutex> lock(_mutex);
        ++_lookups;
        return _missing.count(methodName) == 0;
    }
    void callStaticVoidMethod(const engine::HostMethodInfo& m, const std::vector<engine::HostValue>& args) override {
        std::lock_guard<std::mutex> lock(_mutex);
        _calls.push_back({m.className, m.methodName, m.signature, args});
    }

    void leaveOut(const std::string& method) { _missing.insert(method); }
    std::vector<RecordedCall> calls() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _calls;
    }
    // The calls of one method, in order.
    std::vector<RecordedCall> callsTo(const std::string& method) {
        std::vector<RecordedCall> out;
        for (const RecordedCall& c : calls())
            if (c.method == method) out.push_back(c);
        return out;
    }
    int lookups() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _lookups;
    }

    // The host's answers, each from a new thread, waited for before returning.
    static void answerPurchase(const char* productId, bool ok) {
        std::thread t([productId, ok]() {
            JNIEnv env;
            jstring id = env.NewStringUTF(productId);
            Java_com_velko_BillingControl_reponseBuyResult(&env, nullptr, id, ok ? 1 : 0);
            env.DeleteLocalRef(id);
        });
        t.join();
    }
    static void answerShare(int coins) {
        std::thread t([coins]() {
            JNIEnv env;
            Java_com_velko_FacebookControl_shareBonus(&env, nullptr, coins);
        });
        t.join();
    }

private:
    std::mutex _mutex;
    std::set<std::string> _missing;
    std::vector<RecordedCall> _calls;
    int _lookups = 0;
};
