#pragma once
// The host platform: the phone application that loads the game. Inward it drives
// the application's hooks and answers through exported native callbacks; outward
// the game calls its static methods by class, name and signature. On the desktop
// the host program plays this part; tests put a recorder in its place.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"

// Stand-ins for the JNI types the native entry and callbacks receive.
struct _jobject {
    virtual ~_jobject() = default;
};
struct _jstring : _jobject {
    std::string utf;
};
using jobject = _jobject*;
using jstring = _jstring*;
using jboolean = unsigned char;
using jint = int;

struct JNIEnv {
    // Local references made here are freed with DeleteLocalRef.
    jstring NewStringUTF(const char* utf);
    void DeleteLocalRef(jobject ref);
    // Null for a null string; the characters stay valid until released.
    const char* GetStringUTFChars(jstring str, jboolean* isCopy);
    void ReleaseStringUTFChars(jstring str, const char* chars);
};

// The native start entry. The game defines it; the host's glue calls it once at start.
extern "C" void engine_android_app_init(JNIEnv* env, jobject thiz);

namespace engine {

using NativeStartEntry = void (*)(JNIEnv*, jobject);

// The glue's start: runs `entry` (which creates the application), then the
// application's GL context hook, and returns the six attributes (red, green,
// blue, alpha, depth, stencil bits) as the host receives them.
std::vector<int> startHostApplication(NativeStartEntry entry, jobject activity = nullptr);

// The host's system log; priority 3 is debug. Written through engine::log.
void androidLog(int priority, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// One argument of a host call: JNI's "I" or "Ljava/lang/String;".
struct HostValue {
    enum class Type { INT, STRING };
    Type type = Type::INT;
    int i = 0;
    std::string s;

    HostValue(int v) : type(Type::INT), i(v) {}                        // NOLINT: implicit on purpose
    HostValue(const char* v) : type(Type::STRING), s(v ? v : "") {}    // NOLINT
    HostValue(std::string v) : type(Type::STRING), s(std::move(v)) {}  // NOLINT
    bool operator==(const HostValue& o) const { return type == o.type && i == o.i && s == o.s; }
};

struct HostMethodInfo {
    std::string className;  // slash form, e.g. "com/example/Activity"
    std::string methodName;
    std::string signature;  // JNI form, e.g. "(Ljava/lang/String;I)V"
};

// The host application's side of the bridge.
class HostPlatform {
public:
    virtual ~HostPlatform() = default;
    virtual bool hasStaticMethod(const std::string& className, const std::string& methodName,
                                 const std::string& signature) = 0;
    virtual void callStaticVoidMethod(const HostMethodInfo& method, const std::vector<HostValue>& args) = 0;
    virtual std::string callStaticStringMethod(const HostMethodInfo& method, const std::vector<HostValue>& args) {
        return std::string();
    }
};

// Calls into the host. Thread-safe; without a host every lookup fails.
class HostBridge {
public:
    static void setHost(std::shared_ptr<HostPlatform> host);
    static std::shared_ptr<HostPlatform> getHost();

    // Fills `info` and returns true when the host has that static method.
    static bool getStaticMethodInfo(HostMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature);
    // Arguments must match the signature (the host would crash otherwise): a mismatch
    // is logged and the call skipped.
    static void callStaticVoidMethod(const HostMethodInfo& info, const std::vector<HostValue>& args = {});
    static std::string callStaticStringMethod(const HostMethodInfo& info, const std::vector<HostValue>& args = {});

    // The host answers on threads of its own; the game is the main thread's. An answer's
    // work goes through here once: run at once on the main thread, else queued for the
    // start of the next frame (the director's task step).
    static void answerOnMainThread(std::function<void()> work);

    // True when `args` fit the parameter list of `signature` and its result is `result`
    // (e.g. "V" or "Ljava/lang/String;").
    static bool signatureFits(const std::string& signature, const std::vector<HostValue>& args,
                              const std::string& result);
};

}  // namespace engine
