#pragma once

// The image helper's own resource limits, set before it reads any image data.

#include <QtGlobal>

namespace images {

// Caps the memory the process may allocate (its data segment and private mappings) at
// `megabytes`, so an allocation beyond it fails instead of growing; no core file is written
// when it then dies. Returns false where the system offers no such cap.
bool capProcessMemory(quint32 megabytes);

} // namespace images
