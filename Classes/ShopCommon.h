#ifndef QUILL_SHOPCOMMON_H
#define QUILL_SHOPCOMMON_H

#include <functional>
#include <string>

namespace engine {
class Node;
class Ref;
namespace ui {
class Widget;
}
}

// What the coin shop, the lives shop and the settings dialog share.
namespace shop {

// The sheet of the shops and the settings dialog ("shops.plist"); they load it
// themselves, so they open over any screen.
void loadSheet();

// Plays the effect while sound effects are on.
void playSound(const char* file);
// The button press on the tapped widget, around its own scale.
void press(engine::Ref* sender);
// Finds a widget below `root` and gives it the click handler; null (logged with the
// screen's name) when the scene file lacks it.
engine::ui::Widget* wireButton(const char* screen, engine::Node* root, const char* name,
                            std::function<void(engine::Ref*)> handler);
// The pop-in of a dialog's scene-file root: from scale 0.1, with "popup.mp3". The action
// carries kPopInTag, so a close can stop it instead of fighting it.
const int kPopInTag = 7301;
void popIn(engine::Node* root);

}  // namespace shop

#endif
