// Temporary: the rule steps land with the rules.
#include "app/unit1.h"

namespace vantrel {
void TForm1::ScoresMouseUp(TGLBaseSceneObject*, TMouseButton, TShiftState, int, int) {}
void TForm1::GameOverStep() {}
}  // namespace vantrel
