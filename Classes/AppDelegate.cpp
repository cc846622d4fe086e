#include "AppDelegate.h"

#include <string>
#include <vector>

#include "LoadingScene.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "purchase/purchaseAPI.h"

AppDelegate::AppDelegate() {}

AppDelegate::~AppDelegate() {}

void AppDelegate::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.redBits = 8;
    attrs.greenBits = 8;
    attrs.blueBits = 8;
    attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    engine::GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    if (!view) {
        // Only the desktop gets here: the phone's glue has made the view already.
        view = engine::GLView::createWithRect("Quillonde", engine::Rect(0, 0, 640, 960), 1.0f);
        view->setFrameSize(400, 640);
        director->setOpenGLView(view);
    }

    // Bare file names are looked up in these folders, in this order ("altas" keeps its spelling:
    // the game's files name it).
    std::vector<std::string> folders = {"altas", "bg", "data", "font", "map", "mp3", "scenes", "ui_small2"};
    engine::FileUtils::getInstance()->setSearchResolutionsOrder(folders);

    view->setDesignResolutionSize(800, 1280, engine::ResolutionPolicy::FIXED_HEIGHT);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60);

    director->runWithScene(LoadingScene::createScene());
    purchaseAPI::initPurchaseSystem("e_c.json", "default1.png");
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    purchaseAPI::enterBackGround();
    // the process may be ended in the background without another frame
    engine::UserDefault::getInstance()->flushPending();
}

void AppDelegate::endApplication() {
    purchaseAPI::enterBackGround();
    engine::UserDefault::getInstance()->flushPending();
    engine::Director::getInstance()->end();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    purchaseAPI::enterForeGround();
}

// The native start entry: the host's glue calls it once, before the frame loop starts.
extern "C" void engine_android_app_init(JNIEnv* env, jobject thiz) {
    engine::androidLog(3, "main", "engine_android_app_init");
    new AppDelegate();  // registers itself; lives as long as the process
}
