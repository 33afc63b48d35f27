#pragma once
// The attachment window of items and their inspections is the one every
// register shares (the forms' attachment window); the equipment windows name
// it as their own.
#include "attachmentdialog.h"
#include "attachments.h"

namespace tz::eq {

using tz::gui::attachmentWindowRunner;
using tz::gui::showAttachments;
using tz::gui::TFPrilohy;

} // namespace tz::eq
