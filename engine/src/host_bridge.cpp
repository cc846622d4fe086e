/*
 * Stands in for the Java side of an Android app: string handling for JNIEnv, application start-up,
 * and static method calls answered by a HostPlatform object. A caller first has
 * getStaticMethodInfo fill a HostMethodInfo, then passes it with the arguments to one of the
 * callStatic methods, which check them against the signature before the host sees them. The
 * current host and the current Application are process-wide; a mutex guards the first, an atomic
 * pointer holds the second.
 */
#include "engine/HostBridge.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Log.h"

jstring JNIEnv::NewStringUTF(const char* utf) {
    if (!utf) return nullptr;
    jstring s = new _jstring();
    s->utf = utf;
    return s;
}

void JNIEnv::DeleteLocalRef(jobject ref) { delete ref; }

// Points into the string object's own buffer, so ReleaseStringUTFChars has nothing to free, and
// the pointer dies with the object in DeleteLocalRef.
const char* JNIEnv::GetStringUTFChars(jstring str, jboolean* isCopy) {
    if (isCopy) *isCopy = 0;
    return str ? str->utf.c_str() : nullptr;
}

void JNIEnv::ReleaseStringUTFChars(jstring, const char*) {}

namespace engine {
namespace {

std::atomic<Application*> g_application{nullptr};

std::mutex g_hostMutex;
std::shared_ptr<HostPlatform> g_host;

const char kStringType[] = "Ljava/lang/String;";

}  // namespace

Application::Application() { g_application.store(this); }

Application::~Application() {
    Application* self = this;
    // Clears the pointer only if it still names this object; an Application constructed later
    // stays registered.
    g_application.compare_exchange_strong(self, nullptr);
}

Application* Application::getInstance() { return g_application.load(); }

std::vector<int> startHostApplication(NativeStartEntry entry, jobject activity) {
    static JNIEnv env;
    // The entry runs first because it may construct the Application, whose constructor makes
    // getInstance find it. The attributes are read last, after initGLContextAttrs had its chance
    // to set them.
    if (entry) entry(&env, activity);
    if (Application* app = Application::getInstance()) app->initGLContextAttrs();
    GLContextAttrs a = GLView::getGLContextAttrs();
    return {a.redBits, a.greenBits, a.blueBits, a.alphaBits, a.depthBits, a.stencilBits};
}

void androidLog(int priority, const char* tag, const char* fmt, ...) {
    static const char kLetters[] = "??VDIWEF";
    // Priority 4 gives 'I' and 7 gives 'F'; anything outside 0 to 7 gives '?'. Text beyond 1023
    // characters is cut off.
    char letter = priority >= 0 && priority < 8 ? kLetters[priority] : '?';
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    log("%c/%s: %s", letter, tag ? tag : "", text);
}

void HostBridge::setHost(std::shared_ptr<HostPlatform> host) {
    std::lock_guard<std::mutex> lock(g_hostMutex);
    g_host = std::move(host);
}

std::shared_ptr<HostPlatform> HostBridge::getHost() {
    std::lock_guard<std::mutex> lock(g_hostMutex);
    // The returned copy keeps the host alive after the lock is released, even if setHost replaces
    // it during a call.
    return g_host;
}

void HostBridge::answerOnMainThread(std::function<void()> work) {
    Director::getInstance()->runOnMainThread(std::move(work));
}

bool HostBridge::getStaticMethodInfo(HostMethodInfo& info, const char* className, const char* methodName,
                                     const char* signature) {
    if (!className || !methodName || !signature) return false;
    std::shared_ptr<HostPlatform> host = getHost();
    if (!host || !host->hasStaticMethod(className, methodName, signature)) return false;
    info.className = className;
    info.methodName = methodName;
    info.signature = signature;
    return true;
}

// Walks the parameter list and the arguments in step. For "(ILjava/lang/String;)V" with an INT and
// a STRING, pos goes 1, 2, 20, lands on ')' and the rest, "V", must equal result exactly.
bool HostBridge::signatureFits(const std::string& signature, const std::vector<HostValue>& args,
                               const std::string& result) {
    if (signature.empty() || signature[0] != '(') return false;
    size_t pos = 1;
    size_t n = 0;
    while (pos < signature.size() && signature[pos] != ')') {
        HostValue::Type type;
        if (signature[pos] == 'I') {
            type = HostValue::Type::INT;
            pos += 1;
        } else if (signature.compare(pos, sizeof kStringType - 1, kStringType) == 0) {
            type = HostValue::Type::STRING;
            pos += sizeof kStringType - 1;
        } else {
            return false;  // a parameter type the bridge does not pass
        }
        if (n >= args.size() || args[n].type != type) return false;
        ++n;
    }
    if (pos >= signature.size() || n != args.size()) return false;
    return signature.compare(pos + 1, std::string::npos, result) == 0;
}

void HostBridge::callStaticVoidMethod(const HostMethodInfo& info, const std::vector<HostValue>& args) {
    if (!signatureFits(info.signature, args, "V")) {
        log("host call %s.%s%s: the arguments do not fit the signature", info.className.c_str(),
            info.methodName.c_str(), info.signature.c_str());
        return;
    }
    // The host is fetched anew, so it may differ from the one that confirmed the method; with none
    // set, the call does nothing.
    if (std::shared_ptr<HostPlatform> host = getHost()) host->callStaticVoidMethod(info, args);
}

std::string HostBridge::callStaticStringMethod(const HostMethodInfo& info, const std::vector<HostValue>& args) {
    if (!signatureFits(info.signature, args, kStringType)) {
        log("host call %s.%s%s: the arguments do not fit the signature", info.className.c_str(),
            info.methodName.c_str(), info.signature.c_str());
        return std::string();
    }
    std::shared_ptr<HostPlatform> host = getHost();
    return host ? host->callStaticStringMethod(info, args) : std::string();
}

}  // namespace engine
