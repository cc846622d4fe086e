// enginedemo: a small scene that shows what the desktop backend draws: sprites
// with actions (turned, scaled, flipped, tinted, fading), a bitmap-font label, a
// button, a render texture and a tile map. In a window by default; with
// --png FILE it draws one frame offscreen into FILE and exits.
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "engine/sdl/DesktopApp.h"
#include "engine/sdl/Offscreen.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/tilemap/TMXTiledMap.h"

using namespace engine;

namespace {

// <build>/Resources when this program is <build>/tools/enginedemo/enginedemo.
std::string defaultResources() {
    char self[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "Resources";
    std::string dir(self, static_cast<size_t>(n));
    // Each round cuts one name off the end: /b/tools/enginedemo/enginedemo ends as /b.
    for (int up = 0; up < 3; ++up) dir = dir.substr(0, dir.rfind('/'));
    return dir + "/Resources";
}

// Pictures drawn in code, so the demo needs no art of its own.
struct Canvas {
    Image image;
    Canvas(int w, int h) {
        image.width = w;
        image.height = h;
        // All zero means fully transparent, so pixels that a shape skips stay clear. The cast
        // comes first so that the product is computed in size_t, not int.
        image.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    }
    // Does no bounds check: x must be in 0..width-1 and y in 0..height-1, which the loops of the
    // shapes below keep.
    void put(int x, int y, const Color4B& c) {
        uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }
    Texture2D* texture() { return Texture2D::create(std::move(image)); }
};

// Blends channel by channel, alpha included: t = 0 gives a, t = 1 gives b, and 200 towards 100 at
// 0.25 gives 175. t must stay in 0..1, or the result can leave the range of a byte.
Color4B mix(const Color4B& a, const Color4B& b, float t) {
    auto ch = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x + (y - x) * t); };
    return Color4B(ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a));
}

// A shaded ball with a dark rim and a highlight.
Texture2D* ball(int size, const Color4B& light, const Color4B& dark) {
    Canvas c(size, size);
    float r = size / 2.0f - 1;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float dx = x + 0.5f - size / 2.0f, dy = y + 0.5f - size / 2.0f;
            float d = std::sqrt(dx * dx + dy * dy);
            if (d > r) continue;
            // The highlight lies at dx = dy = -0.35 r, so for size 120 (r = 59) about 21 pixels
            // left of and above the centre. The shade grows with the distance from it and reaches
            // about 0.93 on the opposite rim.
            float hx = dx + r * 0.35f, hy = dy + r * 0.35f;
            float shade = std::min(1.f, std::sqrt(hx * hx + hy * hy) / (1.6f * r));
            Color4B col = mix(light, dark, shade);
            if (d > r - 3) col = mix(col, Color4B(40, 30, 20, 255), 0.7f);
            c.put(x, y, col);
        }
    }
    return c.texture();
}

// A five-petalled flower.
Texture2D* flower(int size, const Color4B& colour) {
    Canvas c(size, size);
    float cx = size / 2.0f, cy = size / 2.0f, outer = size / 2.0f - 1, inner = outer * 0.45f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float dx = x + 0.5f - cx, dy = cy - (y + 0.5f);
            // With dx first the angle counts from straight up, not from the right.
            float angle = std::atan2(dx, dy);
            // atan2 can be negative and fmod keeps the sign, so a full turn is added before
            // folding the angle into one fifth of a circle.
            float sector = std::fmod(angle + 2 * static_cast<float>(M_PI), 2 * static_cast<float>(M_PI) / 5);
            // t is 1 at the borders of a sector and 0 in its middle, so the petal tips lie on the
            // borders, the first pointing straight up. For size 140 the outline runs from 69
            // pixels at a tip down to about 31 between two.
            float t = std::fabs(sector - static_cast<float>(M_PI) / 5) / (static_cast<float>(M_PI) / 5);
            float limit = inner + (outer - inner) * t;
            if (std::sqrt(dx * dx + dy * dy) <= limit) c.put(x, y, colour);
        }
    }
    return c.texture();
}

// A rounded button face with a dark rim.
Texture2D* buttonFace(int w, int h, const Color4B& top, const Color4B& bottom) {
    Canvas c(w, h);
    int radius = h / 3;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The nearest point of the inner rectangle whose corners are the centres of the
            // rounding: for 260 by 100 the radius is 33, x is held to 33..226 and y to 33..66.
            // Pixels farther than the radius from that point are left clear. Needs w larger than
            // twice the radius.
            int cx = std::min(std::max(x, radius), w - 1 - radius);
            int cy = std::min(std::max(y, radius), h - 1 - radius);
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius) continue;
            bool edge = (x - cx) * (x - cx) + (y - cy) * (y - cy) > (radius - 4) * (radius - 4) || y < 4 ||
                        y >= h - 4 || x < 4 || x >= w - 4;
            c.put(x, y, edge ? Color4B(60, 40, 20, 255) : mix(top, bottom, static_cast<float>(y) / h));
        }
    }
    return c.texture();
}

Sprite* add(Node* parent, Texture2D* texture, const Vec2& position) {
    Sprite* s = Sprite::createWithTexture(texture);
    s->setPosition(position);
    parent->addChild(s);
    return s;
}

// Builds the scene, hands it to the director and starts the music. setUpView must have run, as the
// positions are in its design units and the visible size is read here.
void buildScene() {
    Director* director = Director::getInstance();
    Size size = director->getVisibleSize();
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(118, 190, 240, 255)));
    scene->addChild(LayerColor::create(Color4B(96, 168, 62, 255), size.width, 330));

    // The tile map from the build's content, when there is one.
    if (FileUtils::getInstance()->isFileExist("level1.tmx")) {
        if (TMXTiledMap* map = TMXTiledMap::create("level1.tmx")) {
            Size mapSize = map->getContentSize();
            // The smaller ratio wins, so the map fits both limits: at width 800, a map of 960 by
            // 1120 has ratios 0.75 and 0.5, is drawn at 0.5 and starts at x = 160.
            float scale = std::min(size.width * 0.9f / mapSize.width, 560.0f / mapSize.height);
            map->setScale(scale);
            map->setPosition(Vec2((size.width - mapSize.width * scale) / 2, 360));
            scene->addChild(map);
        }
    } else {
        log("enginedemo: no level1.tmx among the resources; no tile map");
    }

    Sprite* red = add(scene, ball(120, Color4B(255, 120, 100, 255), Color4B(170, 20, 20, 255)), Vec2(170, 200));
    // Two endless actions run side by side: a turn every 4 seconds, and a slide whose two moves
    // cancel out, so the ball does not drift.
    red->runAction(RepeatForever::create(RotateBy::create(4, 360)));
    red->runAction(RepeatForever::create(Sequence::create(EaseInOut::create(MoveBy::create(1.5f, Vec2(460, 0)), 2),
                                                          EaseInOut::create(MoveBy::create(1.5f, Vec2(-460, 0)), 2))));

    Sprite* flowerSprite = add(scene, flower(140, Color4B(255, 255, 255, 255)), Vec2(size.width - 140, 1090));
    flowerSprite->setColor(Color3B(255, 220, 40));
    // The second half returns to the scale and tint the sprite starts with, so the loop has no
    // jump; change the start colour and this one together.
    flowerSprite->runAction(RepeatForever::create(
        Sequence::create(Spawn::create(ScaleTo::create(0.8f, 1.4f, 0.8f), TintTo::create(0.8f, 255, 120, 40)),
                         Spawn::create(ScaleTo::create(0.8f, 1.0f), TintTo::create(0.8f, 255, 220, 40)))));

    Sprite* ghost = add(scene, ball(100, Color4B(200, 230, 255, 255), Color4B(60, 90, 200, 255)), Vec2(140, 1090));
    ghost->setFlippedX(true);
    ghost->runAction(RepeatForever::create(Sequence::create(FadeTo::create(1, 60), FadeTo::create(1, 255))));

    // A render texture: three balls drawn once into a picture, shown turned.
    RenderTexture* rt = RenderTexture::create(220, 120);
    if (rt) {
        Node* group = Node::create();
        add(group, ball(80, Color4B(255, 200, 120, 255), Color4B(200, 90, 10, 255)), Vec2(45, 60));
        add(group, ball(80, Color4B(160, 255, 140, 255), Color4B(30, 140, 30, 255)), Vec2(110, 60));
        add(group, ball(80, Color4B(220, 170, 255, 255), Color4B(110, 40, 170, 255)), Vec2(175, 60));
        // The group is not added to the scene; visiting it between begin and end is what draws it,
        // into the texture.
        rt->beginWithClear(1, 1, 1, 0.35f);
        group->visit();
        rt->end();
        rt->setPosition(Vec2(size.width / 2, 130));
        rt->setRotation(-8);
        scene->addChild(rt);
    }

    // Text in a bitmap font from the build's content.
    Label* counter = Label::createWithBMFont("zimu.fnt", "Engine demo", TextHAlignment::CENTER);
    if (counter) {
        counter->setPosition(Vec2(size.width / 2, 1200));
        counter->setScale(1.6f);
        scene->addChild(counter);
    }

    // A button: each press bounces the flower and counts.
    auto presses = std::make_shared<int>(0);
    auto* button = MenuItemSprite::create(
        Sprite::createWithTexture(buttonFace(260, 100, Color4B(255, 210, 90, 255), Color4B(230, 140, 30, 255))),
        Sprite::createWithTexture(buttonFace(260, 100, Color4B(230, 150, 40, 255), Color4B(190, 100, 20, 255))),
        [presses, counter, flowerSprite](Ref*) {
            // A press comes after buildScene has returned, so the count is held by a shared
            // pointer. The label and the flower are plain pointers and must live as long as the
            // button does, here through the same scene.
            ++*presses;
            if (counter) counter->setString("Pressed " + std::to_string(*presses));
            flowerSprite->runAction(JumpBy::create(0.5f, Vec2::ZERO, 80, 1));
            Audio::getInstance()->playEffect("WinStar1.mp3");
        });
    button->setPosition(Vec2(size.width / 2, 1000));
    if (Label* caption = Label::createWithBMFont("zimu.fnt", "Press me", TextHAlignment::CENTER)) {
        caption->setPosition(Vec2(130, 50));
        caption->setColor(Color3B(90, 50, 10));
        button->addChild(caption, 1);
    }
    Menu* menu = Menu::create(button);
    menu->setPosition(Vec2::ZERO);
    scene->addChild(menu);

    // The phone's back key ends the demo.
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [](EventKeyboard::KeyCode code, Event*) {
        if (code == EventKeyboard::KeyCode::KEY_BACK) Director::getInstance()->end();
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);

    director->runWithScene(scene);
    Audio::getInstance()->playBackgroundMusic("bgm.mp3", true);
}

void setUpView(int width, int height) {
    GLView* view =
        GLView::createWithRect("Engine demo", Rect(0, 0, static_cast<float>(width), static_cast<float>(height)));
    // The 400 by 640 that main passes has the same 5:8 shape as these 800 by 1280 units, so one
    // unit is half a pixel.
    view->setDesignResolutionSize(800, 1280, ResolutionPolicy::FIXED_HEIGHT);
    Director::getInstance()->setOpenGLView(view);
}

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: enginedemo [--png FILE] [--resources DIR]\n"
                 "  --png FILE        draw one frame offscreen into FILE and exit\n"
                 "  --resources DIR   the build's Resources (default: beside the build's tools/)\n");
}

}  // namespace

// Returns 0 on success, 1 when the offscreen picture fails and 2 on bad arguments; in a window,
// what runWindowed returns.
int main(int argc, char** argv) {
    std::string png, resources;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        // An option given last without its value falls through to the usage text.
        if ((arg == "--png" || arg == "--resources") && i + 1 < argc) {
            (arg == "--png" ? png : resources) = argv[++i];
            continue;
        }
        usage(stderr);
        return 2;
    }

    FileUtils* files = FileUtils::getInstance();
    // Must come before buildScene, which looks up its files by bare name.
    files->setDefaultResourceRootPath(resources.empty() ? defaultResources() : resources);
    files->setSearchResolutionsOrder({"altas", "bg", "data", "font", "map", "mp3", "scenes", "ui_small2"});
    setUpView(400, 640);

    int rc = 0;
    if (!png.empty()) {
        sdl::OffscreenRenderer offscreen;
        if (!offscreen.isValid()) return 1;
        // buildScene starts music, so a backend is set first; "dummy" is SDL's driver that needs
        // no sound device.
        Audio::getInstance()->setBackend(std::make_unique<sdl::SdlMixerAudioBackend>("dummy"));
        // buildScene already creates textures and draws into one, so the renderer is attached
        // before it; the picture is saved before detaching.
        offscreen.attach();
        buildScene();
        Director::getInstance()->mainLoop(1.0f / 60);
        std::string error;
        if (offscreen.savePng(png, &error)) {
            log("enginedemo: wrote %s", png.c_str());
        } else {
            log("enginedemo: %s", error.c_str());
            rc = 1;
        }
        offscreen.detach();
    } else {
        sdl::AppHooks hooks;
        hooks.launch = buildScene;
        hooks.onBackground = [] { Director::getInstance()->stopAnimation(); };
        hooks.onForeground = [] { Director::getInstance()->startAnimation(); };
        rc = sdl::runWindowed(hooks);
    }
    Director::getInstance()->reset();
    Audio::getInstance()->setBackend(nullptr);
    return rc;
}
