#pragma once
// The scene-file widgets in one include.
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/Widget.h"
