#pragma once
#include <string>

#include "engine/Label.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

// Text in a bitmap font as a widget. Its size is the text's box.
class TextBMFont : public Widget {
public:
    static TextBMFont* create();
    // nullptr (logged) when the font cannot be loaded.
    static TextBMFont* create(const std::string& text, const std::string& fntFile);
    TextBMFont();

    // False (logged) when the font cannot be loaded; the old font stays.
    bool setFntFile(const std::string& fntFile);
    const std::string& getFntFile() const { return _fntFile; }
    void setString(const std::string& text);
    const std::string& getString() const { return _label->getString(); }
    // The laid-out text (glyphs, lines).
    Label* getRenderer() const { return _label.get(); }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

private:
    RefPtr<Label> _label;
    std::string _fntFile;
};

}  // namespace ui
}  // namespace engine
