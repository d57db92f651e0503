// A fire effect: particles emitted at a reference object, rising and fading from an inner colour
// to an outer colour. Advanced by the frame clock; drawn by the objects that carry it.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/scene_object.h"

namespace vantrel {

class TGLFireFXManager {
 public:
  struct TParticle {
    glm::vec3 Position;  // world coordinates
    glm::vec3 Speed;
    float Age = 0.0f;
    float Life = 1.0f;
  };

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

  // Ages, moves and drops particles and emits new ones at the reference. No allocation after
  // the first call: the particle store is sized to MaxParticles once.
  void DoProgress(double deltaTime);

  const std::vector<TParticle>& Particles() const { return particles_; }
  // Increases whenever the particles change.
  std::uint32_t Version() const { return version_; }
  // Seconds the effect has run (paused time excluded).
  double Time() const { return time_; }

 private:
  float RandomUnit();

  std::vector<TParticle> particles_;
  double emitDebt_ = 0.0;
  std::uint32_t rng_ = 0x2545F491u;
  std::uint32_t version_ = 0;
  double time_ = 0.0;
};

}  // namespace vantrel
