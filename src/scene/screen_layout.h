// Fits the menu, the bottom panel and the message text to the viewer's size.
#pragma once

#include "scene/form_scene.h"

namespace vantrel {

// Places the controls for a viewer of w x h pixels, their offsets at the scene's scale (sizes
// come from the controls); floating point throughout, nothing rounded.
void LayOutControls(TFormScene& s, float w, float h);

}  // namespace vantrel
