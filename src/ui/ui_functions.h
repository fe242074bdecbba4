// Script-level functions of the window layer.
#pragma once

namespace ui {
// FILE_DIALOG and DISPATCH_PENDING_MESSAGES.
void registerUiFunctions();
}
