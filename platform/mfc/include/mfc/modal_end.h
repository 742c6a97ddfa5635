// Who hears that a modal loop ended: the host's "@" line driver, which judges what the script left
// standing in the window. One listener, or none.
#pragma once
#include <functional>

#include "mfc/wintypes.h"

namespace mfc {

// Called with the window whose modal loop ended and its result (IDOK, IDCANCEL ..., -1 when the
// window was destroyed); the window no longer waits and may be gone.
using ModalEndListener = std::function<void(HWND window, int result)>;
// Installs `listener` (empty removes it).
void setModalEndListener(ModalEndListener listener);

}  // namespace mfc
