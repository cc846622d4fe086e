#pragma once
// The desktop's stand-in for the phone's host application: it has every static
// method the game calls, logs each call, and answers coin purchases and shares
// from a thread of its own, as a phone store would.
#include <condition_variable>
#include <deque>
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

    // Delivers every answer still on its way, then stops the answer thread (the next
    // answer starts it again). The destructor does the same.
    void joinAnswers();

    // Runs on the answer thread before each answer is delivered (nullptr: nothing).
    // Set it while no answer is on its way.
    void setAnswerObserver(std::function<void()> observer) { _observer = std::move(observer); }

private:
    void answer(std::function<void()> work);
    void answerLoop();

    StoreAnswer _storeAnswer = StoreAnswer::BUY;
    std::function<void()> _observer;
    // One thread delivers the answers in the order they were given, however many come.
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _queue;
    std::thread _thread;
    bool _running = false;   // the thread has not yet finished its loop
    bool _stopping = false;  // the thread ends once the queue is empty
};
