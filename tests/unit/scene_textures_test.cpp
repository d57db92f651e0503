// The scene's pictures: sizes, sameness from run to run, and the look each one must have.
#include <gtest/gtest.h>

#include <functional>

#include "scene/textures.h"

namespace vantrel {
namespace {

// Checks generated pictures by measuring their pixels instead of comparing them with stored
// images. At reads one pixel, Mean averages a rectangle of them, and Luma reduces a colour to one
// brightness. Channels stay on the 0 to 255 byte scale throughout, so the brightness limits in the
// tests are on that scale too.
glm::vec3 At(const TGLImage& img, int x, int y) {
  const std::uint8_t* p = &img.Pixels[static_cast<std::size_t>((y * img.Width + x) * 4)];
  return {p[0], p[1], p[2]};
}

// The weights sum to 1, so a grey keeps its own value: (100, 100, 100) gives 100. Green counts
// most and blue least.
float Luma(glm::vec3 c) {
  return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// Mean colour over a rectangle [x0, x1) x [y0, y1).
glm::vec3 Mean(const TGLImage& img, int x0, int y0, int x1, int y1) {
  glm::vec3 sum(0.0f);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) sum += At(img, x, y);
  }
  // The rectangle must not be empty, since its area is the divisor.
  return sum / static_cast<float>((x1 - x0) * (y1 - y0));
}

TEST(ScenePictures, SizedOpaqueAndTheSameEveryTime) {
  struct TCase {
    const char* name;
    std::function<std::shared_ptr<TGLImage>()> make;
    int width, height;
  };
  const TCase cases[] = {{"wood", MakeWoodGrainPicture, 128, 128},
                         {"granite", MakeGranitePicture, 256, 128},
                         {"plate", MakeRivetedPlatePicture, 256, 256}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = c.make(), b = c.make();
    ASSERT_EQ(a->Width, c.width);
    ASSERT_EQ(a->Height, c.height);
    ASSERT_EQ(a->Pixels.size(), static_cast<std::size_t>(c.width * c.height * 4));
    EXPECT_EQ(a->Pixels, b->Pixels);
    EXPECT_NE(a->Id(), b->Id()) << "two pictures, each with its own id";
    // Alpha is every fourth byte, starting at 3. ASSERT ends the test at the first bad one instead
    // of reporting thousands.
    for (std::size_t i = 3; i < a->Pixels.size(); i += 4) ASSERT_EQ(a->Pixels[i], 255);
  }
}

TEST(ScenePictures, WoodIsReddishBrownGrainedAndDarkerAndBluerAtTheEdges) {
  const auto wood = MakeWoodGrainPicture();
  const glm::vec3 centre = Mean(*wood, 40, 40, 88, 88);
  EXPECT_GT(centre.r, centre.g * 1.4f);
  EXPECT_GT(centre.g, centre.b);
  // Grain: rows across the grain differ much more than pixels along it.
  float across = 0, along = 0;
  // The grain runs along x, so stepping in y crosses it. Both sums use 48 pairs of pixels two
  // apart.
  for (int i = 40; i < 88; ++i) {
    across += std::abs(Luma(At(*wood, 64, i)) - Luma(At(*wood, 64, i + 2)));
    along += std::abs(Luma(At(*wood, i, 64)) - Luma(At(*wood, i + 2, 64)));
  }
  EXPECT_GT(across, 2.0f * along);
  for (const glm::vec3 rim : {Mean(*wood, 0, 0, 128, 3), Mean(*wood, 0, 125, 128, 128),
                              Mean(*wood, 0, 0, 3, 128), Mean(*wood, 125, 0, 128, 128)}) {
    EXPECT_LT(Luma(rim), 0.7f * Luma(centre));
    EXPECT_GE(rim.b, rim.r);  // bluish grey, no longer red-brown
  }
}

TEST(ScenePictures, GraniteIsRedBrownWithDarkAndLightCrystals) {
  const auto granite = MakeGranitePicture();
  const glm::vec3 mean = Mean(*granite, 0, 0, 256, 128);
  EXPECT_GT(mean.r, 1.5f * mean.g);
  EXPECT_GT(mean.r, 1.5f * mean.b);
  int dark = 0, light = 0;
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 256; ++x) {
      const float l = Luma(At(*granite, x, y));
      // Each comparison adds 0 or 1. Pixels between the two limits count as neither, and they must
      // make up more than half of the picture.
      dark += l < 45.0f;
      light += l > 150.0f;
    }
  }
  const int total = 256 * 128;
  EXPECT_GT(dark, total / 20);
  EXPECT_GT(light, total / 50);
  EXPECT_LT(dark + light, total / 2);
}

TEST(ScenePictures, PlateIsDarkGreyWithRowsOfRivets) {
  const auto plate = MakeRivetedPlatePicture();
  const glm::vec3 mean = Mean(*plate, 0, 0, 256, 256);
  EXPECT_LT(Luma(mean), 100.0f);
  EXPECT_GT(Luma(mean), 40.0f);
  // Channel means less than 10 apart make the plate grey, not tinted.
  EXPECT_LT(std::max({mean.r, mean.g, mean.b}) - std::min({mean.r, mean.g, mean.b}), 10.0f);
  // Rivet heads catch the light: bright spots along some rows, none between them.
  std::vector<int> rivetRows;
  for (int y = 0; y < 256; ++y) {
    int spots = 0;
    for (int x = 0; x < 256; ++x)
      spots += Luma(At(*plate, x, y)) > 140.0f && (x == 0 || Luma(At(*plate, x - 1, y)) <= 140.0f);
    // A spot counts only where a bright run begins, so a head five pixels wide adds one, not five.
    if (spots >= 6) rivetRows.push_back(y);
  }
  ASSERT_FALSE(rivetRows.empty());
  // Group neighbouring rows into rows of rivets.
  int groups = 1;
  // Rows are in ascending order, and a step of more than 4 starts a new group: 10, 11, 12, 40, 41
  // makes two. Counting from 1 relies on the list not being empty.
  for (std::size_t i = 1; i < rivetRows.size(); ++i) groups += rivetRows[i] - rivetRows[i - 1] > 4;
  EXPECT_GE(groups, 3);
  EXPECT_LT(rivetRows.size(), 256u / 4);
}

}  // namespace
}  // namespace vantrel
