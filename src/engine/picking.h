// From a pixel of the view and its depth back to the world: the inverse of the camera's
// projection, shared by the OpenGL backend's depth pick and by headless tests.
#pragma once

#include <glm/glm.hpp>

namespace vantrel {

// The world point at the centre of pixel (x, y) of a width x height view (y down) at window
// depth `depth` (0 near plane, 1 far plane).
glm::vec3 UnprojectPixel(const glm::mat4& projection, const glm::mat4& view, int width, int height,
                         int x, int y, float depth);

}  // namespace vantrel
