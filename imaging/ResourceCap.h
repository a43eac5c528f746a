#pragma once

// The image helper's own limits: its memory, its CPU time and its life, set before it reads
// any image data. Where a system offers none of these, the console's deadline still ends it.

#include <QtGlobal>

namespace images {

// Caps the memory the process may allocate (its data segment and private mappings) at
// `megabytes`, so an allocation beyond it fails instead of growing; no core file is written
// when it then dies. Returns false where the system offers no such cap.
bool capProcessMemory(quint32 megabytes);

// Ends the process once it has used `seconds` of CPU time, without a core file. Returns
// false where the system offers no such limit.
bool capProcessCpuTime(quint32 seconds);

// Has the process killed when its parent ends. `parentPid` is the parent that started it (0
// when not known): returns false when the process has already lost that parent, whose end
// then sends nothing. Where the system offers no such signal, returns true.
bool endWithParent(qint64 parentPid);

// Whether `parent`, the process's parent now, is still the one that started it: `passedParent`,
// or, when that is 0 (not known), any but process 1.
bool parentStillThere(qint64 parent, qint64 passedParent);

} // namespace images
