// Unprojection of a view pixel at a given depth, in double precision.
#include "engine/draw_data.h"

namespace vantrel {

glm::vec3 UnprojectPixel(const glm::mat4& projection, const glm::mat4& view, int width, int height,
                         int x, int y, float depth) {
  const glm::dmat4 inverse = glm::inverse(glm::dmat4(projection) * glm::dmat4(view));
  const double nx = (x + 0.5) / width * 2.0 - 1.0;
  const double ny = ((height - 1 - y) + 0.5) / height * 2.0 - 1.0;
  const double nz = 2.0 * static_cast<double>(depth) - 1.0;
  const glm::dvec4 p = inverse * glm::dvec4(nx, ny, nz, 1.0);
  return glm::vec3(glm::dvec3(p) / p.w);
}

}  // namespace vantrel
