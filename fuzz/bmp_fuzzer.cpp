// Fuzz target: any bytes as the skin picture. A picture that decodes is whole and opaque and
// survives a round trip through the writer; one that does not is refused with a reason and
// leaves the image untouched.
#include <cstdint>
#include <string>

#include "engine/bmp_image.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantrel;
  using fuzz::Check;
  TGLImage image;
  const std::uint64_t id = image.Id();
  std::string why;
  if (!DecodeBmp(data, size, image, &why)) {
    Check(!why.empty(), "a refusal says why");
    Check(image.Width == 0 && image.Height == 0 && image.Pixels.empty() && image.Id() == id,
          "a refusal leaves the image alone");
    return 0;
  }
  Check(image.Width > 0 && image.Height > 0, "a picture has pixels");
  Check(image.Width <= kBmpMaxSide && image.Height <= kBmpMaxSide, "within the side limit");
  Check(image.Pixels.size() == static_cast<std::size_t>(image.Width) * image.Height * 4,
        "four bytes a pixel");
  for (std::size_t i = 3; i < image.Pixels.size(); i += 4) Check(image.Pixels[i] == 255, "opaque");

  const std::vector<std::uint8_t> written = EncodeBmp24(image);
  TGLImage back;
  Check(DecodeBmp(written.data(), written.size(), back), "the writer's file decodes");
  Check(back.Width == image.Width && back.Height == image.Height && back.Pixels == image.Pixels,
        "the round trip keeps every pixel");
  return 0;
}
