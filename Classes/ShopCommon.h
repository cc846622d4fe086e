#pragma once

#include <vector>

namespace engine {
class Node;
}

// What the coin shop, the lives shop and the settings dialog share (their sounds, presses
// and buttons go through DialogKit).
namespace shop {

// The sheet of the shops and the settings dialog ("shops.plist"); they load it
// themselves, so they open over any screen.
void loadSheet();

// The panel's scene-file root, centred on the visible area, with its inner panel `panel`
// scaled to the screen; null when the file did not load.
engine::Node* loadPanel(const char* file, const char* panel);

// The pop-in of a dialog's scene-file root: from scale 0.1, with "popup.mp3". The action
// carries kPopInTag, so a close can stop it instead of fighting it.
const int kPopInTag = 7301;
void popIn(engine::Node* root);
// The pop-out of that root (its pop-in stopped), then the scene is popped; "popup.mp3"
// first when `withSound`.
void popOut(engine::Node* root, bool withSound);
// The jelly wobble on the buttons (nulls skipped) once the pop-in of root is well under
// way; each around its own scale when `ownScale`, else around 1.
void jellyAfterPopIn(engine::Node* root, const std::vector<engine::Node*>& buttons, bool ownScale);

}  // namespace shop
