#include "editor/search.h"

namespace editor {

void Find(Editor& ed, bool) { ed.TellNotAvailable(); }
void Replace(Editor& ed) { ed.TellNotAvailable(); }

}  // namespace editor
