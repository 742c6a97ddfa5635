// The texts of a window's picture: labels, captions, contents and shown rows, as a person reads
// them on the screen, in the system's sans font. Each text stays inside its control; a disabled
// control's text is grey.
#pragma once
#include <string>

#include "kestrum/raster.h"
#include "window_state.h"

namespace mfc::detail {

// The colours of a window's picture.
inline constexpr kestrum::raster::Rgb kFaceColour{212, 208, 200};
inline constexpr kestrum::raster::Rgb kEdgeColour{128, 128, 128};

// A combo box's edit part, in dialog units: all of a closed drop-down, the top of a simple one.
inline constexpr int kComboEditDialogUnits = 12;

// `text` as it is shown: "&" marks the next letter as the mnemonic and is not drawn, "&&" shows
// one "&"; a menu item's label is matched so as well.
std::string withoutMnemonics(const std::string& text);

// Where a group box draws its frame's top edge: through the middle of its title.
int groupFrameTop();

// Draws what `window` itself shows as text (not its children's): its label, its contents or its
// shown rows, into the picture where the window's client area starts at `origin`. `height` is
// the height the window is drawn (a closed combo box shows its edit part only).
void drawWindowText(kestrum::raster::Image& image, HWND window, POINT origin, int height);

// Draws a tab's label in its `box` (the tab control's coordinates), right of its image, within
// `clip`.
void drawTabLabel(kestrum::raster::Image& image, HWND tab, POINT origin, const RECT& clip, const RECT& box,
                  const TabEntry& entry);

}  // namespace mfc::detail
