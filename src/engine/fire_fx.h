// A fire effect: a flame burning at a reference object, from an inner colour in its heart to an
// outer colour at its rim. Advanced by the frame clock; drawn by the objects that carry it.
#pragma once

#include <glm/glm.hpp>

#include "engine/scene_object.h"

namespace vantrel {

// What is drawn is the flame's state: how long it has run (for its flicker) and how strongly it
// burns. The flame is fed while it has a reference and is not disabled: its matter lives
// between half and all of ParticleLife, one piece every ParticleInterval, so it grows to full
// strength over a life once lit and dies down over a life once no longer fed. The drawn flame
// takes its size, colours, radius and direction from ParticleSize, InnerColor, OuterColor,
// FireRadius and FireDir; FireDensity, FireEvaporation, InitialDir, FireCrown and FireBurst
// are kept as the form sets them but change nothing that is drawn.
class TGLFireFXManager {
 public:
  TGLBaseSceneObject* Reference = nullptr;
  int MaxParticles = 2560;
  float ParticleSize = 0.4f;
  glm::vec4 InnerColor{0.0f, 0.305882f, 0.596078f, 1.0f};
  glm::vec4 OuterColor{0.0f, 0.0f, 0.0f, 1.0f};
  float FireDensity = 1.0f;
  float FireEvaporation = 0.86f;
  float ParticleLife = 1.0f;
  float FireRadius = 0.05f;
  float ParticleInterval = 0.001f;
  bool UseInterval = true;
  bool Disabled = false;
  bool Paused = false;
  glm::vec3 FireDir{0.0f, 0.5f, 0.0f};
  glm::vec3 InitialDir{0.0f, 1.0f, 0.0f};
  float FireCrown = 0.0f;
  float FireBurst = 0.0f;

  // Runs the effect deltaTime seconds on (nothing while paused).
  void DoProgress(double deltaTime);

  // Seconds the effect has run (paused time excluded).
  double Time() const { return time_; }
  // How strongly the flame burns, 0 (out) to 1 (steady): the share of its steady amount of
  // matter alive now, at most MaxParticles pieces of it.
  float Intensity() const;

 private:
  bool Fed() const;

  double time_ = 0.0;
  // The span of effect time over which the flame was last fed (empty: never).
  double fedFrom_ = 0.0, fedUntil_ = 0.0;
  bool fed_ = false;
};

}  // namespace vantrel
