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
    ~DesktopHost() override;

    bool hasStaticMethod(const std::string& className, const std::string& methodName,
                         const std::string& signature) override;
    void callStaticVoidMethod(const engine::HostMethodInfo& method, const std::vector<engine::HostValue>& args) override;

    // Waits for the answers still on their way.
    void joinAnswers();

private:
    void answer(std::function<void()> work);

    std::mutex _mutex;
    std::vector<std::thread> _answers;
};
