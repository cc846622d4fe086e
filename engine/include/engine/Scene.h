#pragma once
#include "engine/Node.h"

namespace engine {

// The root of what the director shows. Its size is the window's design size.
class Scene : public Node {
public:
    static Scene* create();
    Scene();
    bool init() override;
};

}  // namespace engine
