#pragma once

#include <functional>
#include <string>

namespace engine {
class Layer;
class Node;
class Ref;
class RenderTexture;
class Scene;
namespace ui {
class Widget;
}
}  // namespace engine

// Small pieces the screens share: the level background, the target icons, the effect and
// click sounds, the press animation and the wiring of scene-file buttons.
namespace DialogKit {

// The level background of a level; levels outside 1 to 100 take the nearest island's.
const char* levelBackgroundName(int level);

// The sprite frame that shows a target of this piece type on every screen: the piece's own
// frame, or the icon of a cell layer (cat, worm, ice) that has no piece frame; "" when there
// is none.
std::string targetIconFrame(int type);

// Sets a target's icon on a sprite of `screen`; false (logged) when the type has no picture
// in the loaded sheets, and the sprite keeps what it showed.
bool showTargetIcon(engine::Node* icon, int type, const char* screen);

// The darkened (66, 66, 66) picture behind a dialog, centred on the visible area.
void addBackdrop(engine::Layer* layer, const char* picture, float scale, int z);

// The darkened (66, 66, 66) snapshot of the covered screen, centred in `scene` and flipped
// vertically when `flip`; an empty sprite stands in when there is no snapshot.
void addSnapshot(engine::Scene* scene, engine::RenderTexture* snapshot, bool flip);

// "btn_click.mp3" (or any effect) when sound is on.
void playEffect(const char* file);
void playClick();

// The press animation on a tapped widget, around its current scale.
void pressButton(engine::Ref* sender);

// Wires a click handler to the widget of that name under root; null (logged with the
// screen's name) when there is none.
engine::ui::Widget* onClick(engine::Node* root, const char* name, std::function<void(engine::Ref*)> handler,
                            const char* screen);

// Sets a bitmap-font text widget; nothing when the node is no such widget.
void setText(engine::Node* label, const std::string& text);
void setNumber(engine::Node* label, int value);

}  // namespace DialogKit
