// The scene's three pictures, drawn in code: the floor's wood, the bar's granite, the turret's
// riveted plate.
#pragma once

#include <memory>

#include "engine/scene_object.h"

namespace vantrel {

// 128 x 128 reddish-brown wood grain, darker and bluish-grey towards the edges (the floor).
std::shared_ptr<TGLImage> MakeWoodGrainPicture();
// 256 x 128 red-brown granite (the bar beyond the seas).
std::shared_ptr<TGLImage> MakeGranitePicture();
// 256 x 256 dark grey metal plate with rows of rivets (the turret on the bar).
std::shared_ptr<TGLImage> MakeRivetedPlatePicture();

// The three together.
struct TScenePictures {
  std::shared_ptr<TGLImage> woodGrain;
  std::shared_ptr<TGLImage> granite;
  std::shared_ptr<TGLImage> rivetedPlate;
};
TScenePictures MakeScenePictures();

}  // namespace vantrel
