// The fire effect's particles: ageing, motion and emission at the reference object.
#include "engine/fire_fx.h"

#include <algorithm>
#include <cmath>

namespace vantrel {
namespace {

// A new particle leaves along InitialDir at this fraction of it per second, then rises along
// FireDir: with the default settings a flame about half a unit (most of a sea cell) high.
constexpr float kInitialSpeed = 0.25f;
// Sideways drift of a new particle, per second, so that the flame is not a thin column.
constexpr float kSideSpeed = 0.06f;

// Constant acceleration along `rise` over `t` seconds (exact, so any step size gives the same
// path).
void Advance(TGLFireFXManager::TParticle& p, glm::vec3 rise, float t) {
  p.Position += p.Speed * t + 0.5f * rise * t * t;
  p.Speed += rise * t;
}

}  // namespace

float TGLFireFXManager::RandomUnit() {
  // xorshift32: small, fast and the same sequence on every run.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_ >> 8) * (1.0f / 16777216.0f);
}

void TGLFireFXManager::DoProgress(double deltaTime) {
  const std::size_t cap = static_cast<std::size_t>(std::max(MaxParticles, 0));
  if (particles_.capacity() < cap) particles_.reserve(cap);
  if (Paused) return;
  // The emission count is kept in double, so that many short frames add up exactly enough.
  const double elapsed = deltaTime > 0.0 ? deltaTime : 0.0;
  const auto dt = static_cast<float>(elapsed);
  time_ += elapsed;
  bool changed = false;

  // Age and move the living, dropping the dead; the order (oldest first) is kept.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < particles_.size(); ++i) {
    TParticle p = particles_[i];
    p.Age += dt;
    if (p.Age >= p.Life) continue;
    Advance(p, FireDir, dt);
    particles_[kept++] = p;
  }
  changed = kept != particles_.size() || (kept > 0 && dt > 0.0f);
  particles_.resize(kept);
  if (particles_.size() > cap) {
    particles_.erase(particles_.begin(),
                     particles_.begin() + static_cast<std::ptrdiff_t>(particles_.size() - cap));
    changed = true;
  }

  if (Disabled || Reference == nullptr) {
    emitDebt_ = 0.0;
  } else {
    // How many particles fell due in this frame, and how long ago the newest of them did.
    double due = 0.0;
    double interval = 0.0;
    if (UseInterval && ParticleInterval > 0.0f) {
      interval = ParticleInterval;
      emitDebt_ += elapsed;
      due = std::floor(emitDebt_ / interval);
      emitDebt_ = std::clamp(emitDebt_ - due * interval, 0.0, interval);
    } else if (elapsed > 0.0) {
      due = 1.0;
    }
    // Particles that would already have burnt out by now (after a long frame) are not made,
    // and the cap keeps the youngest of the rest. They are stored oldest first, like the others.
    double count = std::min(due, static_cast<double>(cap - particles_.size()));
    if (interval > 0.0) {
      count = std::min(count, std::floor((ParticleLife - emitDebt_) / interval) + 1.0);
    }
    const glm::vec3 origin = Reference->AbsolutePosition();
    for (auto k = static_cast<std::int64_t>(std::max(count, 0.0)) - 1; k >= 0; --k) {
      const auto age = static_cast<float>(emitDebt_ + static_cast<double>(k) * interval);
      TParticle p;
      p.Life = ParticleLife * (0.5f + 0.5f * RandomUnit());
      for (int axis = 0; axis < 3; ++axis) {
        p.Position[axis] = origin[axis] + FireRadius * (2.0f * RandomUnit() - 1.0f);
      }
      p.Speed =
          InitialDir * kInitialSpeed +
          glm::vec3(2.0f * RandomUnit() - 1.0f, 0.0f, 2.0f * RandomUnit() - 1.0f) * kSideSpeed;
      if (age >= p.Life) continue;
      p.Age = age;
      Advance(p, FireDir, age);
      particles_.push_back(p);
      changed = true;
    }
  }
  if (changed) ++version_;
}

}  // namespace vantrel
