#pragma once
// The desktop's stand-in for the phone's host application: it has every static
// method the game calls, logs each call, and answers coin purchases and shares
// from a thread of its own, as a phone store would.
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/HostBridge.h"

class DesktopHost : public engine::HostPlatform {
public:
    // How the store answers a coin purchase: every answer comes from the host's thread.
    enum class StoreAnswer { BUY, DECLINE, CANCEL };

    ~DesktopHost() override;

    void setStoreAnswer(StoreAnswer answer) { _storeAnswer = answer; }
    StoreAnswer getStoreAnswer() const { return _storeAnswer; }
    // "buy", "decline" or "cancel"; false for anything else.
    static bool parseStoreAnswer(const std::string& text, StoreAnswer& out);

    bool hasStaticMethod(const std::string& className, const std::string& methodName,
                         const std::string& signature) override;
    void callStaticVoidMethod(const engine::HostMethodInfo& method,
                              const std::vector<engine::HostValue>& args) override;

    // Waits for the answers still on their way.
    void joinAnswers();

private:
    void answer(std::function<void()> work);

    StoreAnswer _storeAnswer = StoreAnswer::BUY;
    std::mutex _mutex;
    std::vector<std::thread> _answers;
};
