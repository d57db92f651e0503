// The page's services, through the functions web/index.html defines on window.vantrelPage.
#include "web/page.h"

#include <emscripten/emscripten.h>

#include <cstdlib>

namespace vantrel {
namespace {

// clang-format off
EM_JS(void, PageShowError, (const char* message), {
  const text = UTF8ToString(message);
  console.error(text);
  window.vantrelPage.showError(text);
});

EM_JS(void, PageShowEnded, (), {
  window.vantrelPage.showEnded();
});

EM_JS(void, PageMarkMenuShown, (), {
  performance.mark("vantrel-menu-shown");
});

// A text made with malloc, or null.
EM_JS(char*, PageParameterText, (const char* name), {
  const value = new URLSearchParams(window.location.search).get(UTF8ToString(name));
  if (value === null) return 0;
  const size = lengthBytesUTF8(value) + 1;
  const bytes = _malloc(size);
  stringToUTF8(value, bytes, size);
  return bytes;
});

// A WebGL canvas that does not preserve its drawing buffer may be cleared once it has been
// composited, so call this in the same task as the draw. A repeated name replaces the earlier
// picture but adds another mark.
EM_JS(void, PageKeepCanvasPicture, (const char* name), {
  const stage = UTF8ToString(name);
  performance.mark("vantrel-demo-" + stage);
  window.vantrelCaptures = window.vantrelCaptures || {};
  window.vantrelCaptures[stage] = document.getElementById("canvas").toDataURL("image/png");
});
// clang-format on

}  // namespace

void ShowPageError(const std::string& message) {
  // The text need only live until the call returns, since the script turns it into a JavaScript
  // string before doing anything else.
  PageShowError(WithFullStop(message).c_str());
}

void ShowGameEnded() {
  PageShowEnded();
}

void MarkMenuShown() {
  PageMarkMenuShown();
}

std::optional<std::string> PageParameter(const std::string& name) {
  char* text = PageParameterText(name.c_str());
  // Null means the parameter is absent; "?demo" gives a non-null, one-byte empty text.
  if (text == nullptr) return std::nullopt;
  std::string value(text);
  // Free only after the copy, and with free, since the script took the bytes from _malloc.
  std::free(text);
  return value;
}

void KeepCanvasPicture(const std::string& name) {
  PageKeepCanvasPicture(name.c_str());
}

}  // namespace vantrel
