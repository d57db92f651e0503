// The fire effect's state: its running time and how much of its matter is alive.
#include "engine/fire_fx.h"

#include <algorithm>

namespace vantrel {
namespace {

// The matter alive of what was fed over the last `age` seconds, in seconds of feeding: each
// piece lives a time drawn evenly between half and all of `life`, so a piece fed s seconds ago
// is still alive with chance 1 below life/2, falling in a straight line to 0 at life.
double AliveOfLast(double age, double life) {
  if (age <= 0.0 || life <= 0.0) return 0.0;
  const double half = 0.5 * life;
  if (age <= half) return age;
  if (age >= life) return 0.75 * life;
  return half + 2.0 * (age - half) - (age * age - half * half) / life;
}

}  // namespace

bool TGLFireFXManager::Fed() const {
  return !Disabled && Reference != nullptr && MaxParticles > 0 &&
         (!UseInterval || ParticleInterval > 0.0f);
}

void TGLFireFXManager::DoProgress(double deltaTime) {
  if (Paused) return;
  const double elapsed = deltaTime > 0.0 ? deltaTime : 0.0;
  if (Fed()) {
    if (!fed_ || fedUntil_ < time_) fedFrom_ = time_;
    fed_ = true;
    time_ += elapsed;
    fedUntil_ = time_;
  } else {
    time_ += elapsed;
  }
}

float TGLFireFXManager::Intensity() const {
  if (!fed_) return 0.0f;
  const double life = ParticleLife;
  if (life <= 0.0) return 0.0f;
  // What was fed from fedFrom_ to fedUntil_ and is still alive now.
  double alive = AliveOfLast(time_ - fedFrom_, life) - AliveOfLast(time_ - fedUntil_, life);
  const double steady = 0.75 * life;
  if (UseInterval && ParticleInterval > 0.0f) {
    alive = std::min(alive, static_cast<double>(MaxParticles) * ParticleInterval);
  }
  return static_cast<float>(std::clamp(alive / steady, 0.0, 1.0));
}

}  // namespace vantrel
