#pragma once

// What the image helper does with one task, within its own process.

#include "ImageTask.h"

namespace images {

// Never raises: what cannot be shown is NotRecognised or Refused with the reason.
TaskReply runTask(const TaskRequest& request);

} // namespace images
