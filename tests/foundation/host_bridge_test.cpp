// The engine's stand-in for the host bridge: lookup, argument checks, the start glue.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HostRecorder.h"
#include "engine/GLView.h"
#include "engine/HostBridge.h"
#include "engine/testing/Harness.h"

using engine::HostBridge;
using engine::HostValue;

namespace {

// Checks how HostBridge finds a host method, tests the arguments against its signature and passes
// the call on, and how startHostApplication brings an application up. HostRecorder takes the
// host's place: a lookup fills a HostMethodInfo, callStaticVoidMethod uses it, and the recorder
// keeps what arrived. The host is shared state of the bridge, so SetUp installs a new recorder and
// TearDown removes it. The tests of signatures, strings and start do without this fixture.
struct HostBridgeTest : ::testing::Test {
    engine::testkit::Harness harness;
    std::shared_ptr<HostRecorder> host = std::make_shared<HostRecorder>();
    void SetUp() override { HostBridge::setHost(host); }
    void TearDown() override { HostBridge::setHost(nullptr); }
};

TEST(HostBridgeSignature, FitsOnlyMatchingArguments) {
    struct Case {
        const char* signature;
        std::vector<HostValue> args;
        const char* result;
        bool fits;
    };
    // A row fits when count, types, order and result all match. {"1"} against "(I)V" fails because
    // text is not turned into a number, and "(I)I" fails because the caller asks for "V".
    const Case cases[] = {
        {"()V", {}, "V", true},
        {"(I)V", {7}, "V", true},
        {"(II)V", {1, 2}, "V", true},
        {"(Ljava/lang/String;II)V", {"SHOVEL", 1, 15}, "V", true},
        {"(Ljava/lang/String;Ljava/lang/String;)V", {"a", "b"}, "V", true},
        {"()Ljava/lang/String;", {}, "Ljava/lang/String;", true},
        {"(I)V", {}, "V", false},                          // too few
        {"(I)V", {1, 2}, "V", false},                      // too many
        {"(I)V", {"1"}, "V", false},                       // wrong type
        {"(Ljava/lang/String;I)V", {1, "a"}, "V", false},  // order
        {"(I)I", {1}, "V", false},                         // other result
        {"(J)V", {1}, "V", false},                         // a type the bridge cannot pass
        {"I)V", {1}, "V", false},
        {"(I", {1}, "V", false},
        {"", {}, "V", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HostBridge::signatureFits(c.signature, c.args, c.result), c.fits) << c.signature;
}

TEST_F(HostBridgeTest, WithoutAHostNothingIsFound) {
    // Takes away the recorder that SetUp installed.
    HostBridge::setHost(nullptr);
    engine::HostMethodInfo info;
    EXPECT_FALSE(HostBridge::getStaticMethodInfo(info, "a/B", "m", "()V"));
}

TEST_F(HostBridgeTest, LooksUpAndCalls) {
    engine::HostMethodInfo info;
    ASSERT_TRUE(HostBridge::getStaticMethodInfo(info, "a/B", "m", "(Ljava/lang/String;I)V"));
    EXPECT_EQ(info.className, "a/B");
    HostBridge::callStaticVoidMethod(info, {"x", 3});
    std::vector<RecordedCall> calls = host->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, "m");
    EXPECT_EQ(calls[0].args, (std::vector<HostValue>{"x", 3}));

    host->leaveOut("gone");
    EXPECT_FALSE(HostBridge::getStaticMethodInfo(info, "a/B", "gone", "()V"));
}

TEST_F(HostBridgeTest, ArgumentsThatDoNotFitAreLoggedAndNotSent) {
    engine::HostMethodInfo info;
    ASSERT_TRUE(HostBridge::getStaticMethodInfo(info, "a/B", "m", "(I)V"));
    // The lookup sees no arguments, so the mismatch shows up at the call, which is logged and
    // dropped.
    HostBridge::callStaticVoidMethod(info, {"not an int"});
    EXPECT_TRUE(host->calls().empty());
    EXPECT_TRUE(harness.logged("host call a/B.m(I)V: the arguments do not fit the signature"));
}

TEST(HostJniStandIn, StringsSurviveTheTripThroughTheHostsTypes) {
    JNIEnv env;
    jstring s = env.NewStringUTF("gold3");
    jboolean copy = 1;
    // The characters are compared before the release, as JNI gives no right to them afterwards.
    const char* chars = env.GetStringUTFChars(s, &copy);
    EXPECT_STREQ(chars, "gold3");
    env.ReleaseStringUTFChars(s, chars);
    env.DeleteLocalRef(s);
    EXPECT_EQ(env.GetStringUTFChars(nullptr, nullptr), nullptr);
    EXPECT_EQ(env.NewStringUTF(nullptr), nullptr);
}

// Records the order in which the glue drives the application.
std::vector<std::string>* g_order = nullptr;

class OrderApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    void initGLContextAttrs() override {
        g_order->push_back("attrs");
        engine::GLContextAttrs a;
        // Values other than 8, so the last two of the six numbers show that they came from this
        // hook; the four 8s are the defaults of GLContextAttrs.
        a.depthBits = 16;
        a.stencilBits = 0;
        engine::GLView::setGLContextAttrs(a);
    }
};

void orderEntry(JNIEnv* env, jobject) {
    g_order->push_back(env ? "entry" : "entry without env");
    // The pointer is not kept: the test gets the application from getInstance() and deletes it.
    new OrderApp();
}

TEST(HostStartGlue, RunsTheEntryThenTheContextHookAndHandsBackSixValues) {
    std::vector<std::string> order;
    // The entry is a plain function pointer and the hook has a fixed signature, so both reach the
    // list through this global. It points at a local and is cleared before the test returns.
    g_order = &order;
    // The attributes are global to GLView; they are put back after the hook has changed them.
    engine::GLContextAttrs saved = engine::GLView::getGLContextAttrs();
    std::vector<int> attrs = engine::startHostApplication(&orderEntry);
    EXPECT_EQ(order, (std::vector<std::string>{"entry", "attrs"}));
    EXPECT_EQ(attrs, (std::vector<int>{8, 8, 8, 8, 16, 0}));
    engine::Application* app = engine::Application::getInstance();
    ASSERT_NE(app, nullptr);
    delete app;
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
    engine::GLView::setGLContextAttrs(saved);
    g_order = nullptr;
}

}  // namespace
