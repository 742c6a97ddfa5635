#include "fev/FerWndOGLDisp.h"

#include <algorithm>
#include <cmath>

#include "amg/CaeMsgCall.h"
#include "fea/FeaMessages.h"
#include "mfc/wnd.h"

// The toolkit window; it reports showing and hiding to its display.
class FerWndOGLDisp::Window : public CWnd {
 public:
  explicit Window(FerWndOGLDisp& display) : display_(display) {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TIMER && wParam == kAnimationTimer) {
      display_.AnimationTick();
      return 0;
    }
    if (message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE || message == WM_LBUTTONUP ||
        message == WM_LBUTTONDBLCLK) {
      display_.OnMouse(message, wParam,
                       POINT{static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                             static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam)))});
      return 0;
    }
    if (message == WM_SHOWWINDOW) {
      if (wParam)
        ++display_.shows_;
      else
        ++display_.hides_;
    }
    if (FerWndOGLDisp::PopupCommand command = display_.popupCommand_) {
      if (message == WM_RBUTTONUP) {
        POINT point{static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                    static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
        command(nullptr, point, GetSafeHwnd(), 0);
        return 0;
      }
      if (message == WM_COMMAND && LOWORD(wParam) != 0) {
        command(nullptr, POINT{0, 0}, GetSafeHwnd(), LOWORD(wParam));
        return 0;
      }
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::string DescribePicture() const override {
    const std::vector<std::string> lines = display_.picture_.Describe();
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }
  bool SavePicture(const std::string& path, std::string& error) const override { return display_.SavePng(path, error); }
  bool SavePictureFrom(const std::string& path, const double toward[3], std::string& error) const override {
    return display_.SavePngFrom(path, toward, error);
  }

 private:
  FerWndOGLDisp& display_;
};

FerWndOGLDisp::FerWndOGLDisp() = default;

FerWndOGLDisp::~FerWndOGLDisp() { window_.reset(); }

bool FerWndOGLDisp::Open() {
  auto window = std::make_unique<Window>(*this);
  RECT rect;
  rect.left = creation_.x;
  rect.top = creation_.y;
  rect.right = creation_.x + creation_.width;
  rect.bottom = creation_.y + creation_.height;
  CWnd* owner = creation_.parent ? CWnd::FromHandle(creation_.parent) : nullptr;
  if (creation_.parent && !owner) return false;
  // Created hidden: the caller shows it when there is something to show.
  const DWORD style = creation_.style & ~static_cast<DWORD>(WS_VISIBLE);
  if (!window->CreateEx(creation_.exStyle, "FerResultsView", creation_.title.c_str(), style, rect, owner, 0))
    return false;
  window_ = std::move(window);
  ++creations_;
  return true;
}

int FerWndOGLDisp::CreateResultsView(int x, int y, int width, int height, const char* title, HWND parent, DWORD exStyle,
                                     DWORD style) {
  if (GetDisplayHandle()) return 1;
  creation_ = FerViewCreation{x, y, width, height, title ? title : "", parent, exStyle, style};
  return Open() ? 1 : 0;
}

HWND FerWndOGLDisp::GetDisplayHandle() const {
  return window_ && window_->IsWindow() ? window_->GetSafeHwnd() : nullptr;
}

void FerWndOGLDisp::Redraw() {
  FerDisplay::Redraw();
  FerState* state = FerState::GetState();
  CaeFerInterface* ferInterface = state ? state->GetInterface() : nullptr;
  // The interface answers for the current display: another display draws no set.
  const bool current = ferInterface && FerDisplay::GetCurrent() == this;
  const int width = creation_.width > 0 ? creation_.width : kDefaultWidth;
  const int height = creation_.height > 0 ? creation_.height : kDefaultHeight;
  if (current && FerShowsNoResult(Settings())) {
    CaeString modelName;
    const std::shared_ptr<const FerMesh> mesh = ferInterface->ModelMesh(modelName);
    if (!modelName.IsEmpty()) {
      picture_ = FerRenderModel(Settings(), mesh.get(), modelName.Str(), width, height, view_);
      return;
    }
  }
  const FerResultSet* set = current ? ferInterface->GetResultSet() : nullptr;
  if (set && state->IsAnimationInitialized()) {
    const FerState::AnimationFrameView frame = FerState::FrameView(
        state->AnimationFrame(), Settings().GetAnimationSettings().GetNumberFrames(), state->IsFullCycle(), *set);
    FerDispSettings settings = Settings();
    if (frame.subset > 0) settings.SetResultSubSet(frame.subset);
    picture_ = FerRenderView(settings, set, settings.GetResultSet().Str(), width, height, frame.factor,
                             ferInterface->AllowablesFor(settings), view_);
    return;
  }
  picture_ = FerRenderView(Settings(), set, Settings().GetResultSet().Str(), width, height, 1.0,
                           set ? ferInterface->AllowablesFor(Settings()) : FerAllowables(), view_);
}

void FerWndOGLDisp::StartAnimation() {
  if (!window_) return;
  // The speed limit is in frames per second; a limit of 0 or less leaves the fastest the clock gives.
  const double speed = Settings().GetAnimationSettings().GetSpeedLimit();
  const UINT interval = speed > 0 ? static_cast<UINT>(std::clamp(1000.0 / speed, 10.0, 60000.0)) : 10;
  animationTimer_ = window_->SetTimer(kAnimationTimer, interval) != 0;
}

void FerWndOGLDisp::StopAnimation() {
  if (window_ && animationTimer_) window_->KillTimer(kAnimationTimer);
  animationTimer_ = false;
}

void FerWndOGLDisp::AnimationTick() {
  FerState* state = FerState::GetState();
  if (!state || FerDisplay::GetCurrent() != this || !state->AnimateTick()) {
    StopAnimation();
    return;
  }
  Redraw();
  ++framesShown_;
  if (!state->IsAnimating()) StopAnimation();
}

bool FerWndOGLDisp::SaveViewPicture(const FerDispSettings& settings, const std::string& path, std::string& error) {
  FerState* state = FerState::GetState();
  CaeFerInterface* ferInterface = state ? state->GetInterface() : nullptr;
  const FerResultSet* set = ferInterface && FerDisplay::GetCurrent() == this ? ferInterface->GetResultSet() : nullptr;
  if (!set) {
    error = "no result set is displayed";
    return false;
  }
  const int width = creation_.width > 0 ? creation_.width : kDefaultWidth;
  const int height = creation_.height > 0 ? creation_.height : kDefaultHeight;
  const FerPicture picture = FerRenderView(settings, set, settings.GetResultSet().Str(), width, height, 1.0,
                                           ferInterface->AllowablesFor(settings), view_);
  return kestrum::raster::WritePng(picture.image, path, error);
}

bool FerWndOGLDisp::SavePng(const std::string& path, std::string& error) const {
  if (picture_.image.rgb.empty()) {
    error = "the results window has not been drawn";
    if (!nothingDrawnHint_.empty()) error += ": " + nothingDrawnHint_;
    return false;
  }
  return kestrum::raster::WritePng(picture_.image, path, error);
}

bool FerWndOGLDisp::SavePngFrom(const std::string& path, const double toward[3], std::string& error) {
  if (picture_.image.rgb.empty()) return SavePng(path, error);  // says how to show results
  FerView view;
  for (int i = 0; i < 3; ++i) view.toward[i] = toward[i];
  // Drawn from there and put back: the window keeps its own view and picture.
  const FerView kept = view_;
  const FerPicture shown = picture_;
  view_ = view;
  Guarded([this] { Redraw(); });
  const bool written = kestrum::raster::WritePng(picture_.image, path, error);
  view_ = kept;
  picture_ = shown;
  return written;
}

void FerWndOGLDisp::Guarded(const std::function<void()>& work) const {
  if (readGuard_)
    readGuard_(work);
  else
    work();
}

void FerWndOGLDisp::SetView(const FerView& view) {
  view_ = view;
  Guarded([this] { Redraw(); });
}

namespace {

// The view zoomed by `factor` about a point of the picture: the point stays where it is.
FerView ZoomedAbout(const FerView& from, const FerViewMapping& mapping, POINT point, double factor) {
  const double cx = mapping.CenterX(), cy = mapping.CenterY();
  FerView view = from;
  view.panX = (view.panX - (point.x - cx)) * factor + (point.x - cx);
  view.panY = (view.panY - (point.y - cy)) * factor + (point.y - cy);
  view.zoom *= factor;
  return view;
}

}  // namespace

void FerWndOGLDisp::OnMouse(UINT message, WPARAM flags, POINT point) {
  constexpr WPARAM kShift = 0x0004;
  constexpr double kZoomStep = 2.0;
  constexpr double kPi = 3.14159265358979323846;
  const int width = creation_.width > 0 ? creation_.width : kDefaultWidth;
  const int height = creation_.height > 0 ? creation_.height : kDefaultHeight;
  const bool shift = (flags & kShift) != 0;
  if (message == WM_LBUTTONDBLCLK) {
    // Zoom about the point: it stays under the pointer.
    dragging_ = false;
    SetView(ZoomedAbout(view_, picture_.mapping, point, shift ? 1.0 / kZoomStep : kZoomStep));
    return;
  }
  if (message == WM_LBUTTONDOWN) {
    dragging_ = true;
    dragStart_ = point;
    dragView_ = view_;
    return;
  }
  if (!dragging_) return;
  const double dx = point.x - dragStart_.x, dy = point.y - dragStart_.y;
  // A mode chosen in View Dynamics decides what the drag does; without one, shift moves.
  const int mode = dynamicsMode_ >= 0 ? dynamicsMode_ : shift ? kDynamicsMove : kDynamicsRotate;
  FerView view = dragView_;
  switch (mode) {
    case kDynamicsMove:
      view.panX += dx;
      view.panY += dy;
      break;
    case kDynamicsZoom:
      // Up by a quarter of the window's height zooms in twice about the point pressed.
      view = ZoomedAbout(dragView_, picture_.mapping, dragStart_, std::pow(kZoomStep, -4.0 * dy / height));
      break;
    case kDynamicsRotateZ:
      // Half a turn across the width of the window, about the model's z.
      view.TurnAboutZ(dx * kPi / width);
      break;
    default:
      // Half a turn across the width of the window.
      view.Turn(dx * kPi / width, -dy * kPi / width);
      break;
  }
  if (message == WM_LBUTTONUP) {
    dragging_ = false;
    // The drag a mode was chosen for is done: the mode ends and the view it made is kept.
    if (dynamicsMode_ >= 0) {
      dynamicsStarted_ = false;
      dynamicsMode_ = -1;
      ++keptViews_;
    }
  }
  SetView(view);
}

int FerWndOGLDisp::PrintDisplay() {
  ++prints_;
  if (printOutput_.empty()) {
    CaeMsgCall::Message(1, kFeaMsgNoPrinter);
    return 0;
  }
  std::string error;
  if (SavePng(printOutput_, error)) return 1;
  CaeMsgCall::Message(1, kFeaMsgCannotWrite, {CaeString(printOutput_), CaeString(error)});
  return 0;
}

void FerWndOGLDisp::StartDynamics() {
  dynamicsStarted_ = true;
  dynamicsMode_ = -1;
}

void FerWndOGLDisp::DoDynamics(int mode) {
  if (!dynamicsStarted_) StartDynamics();
  dynamicsMode_ = (mode >= kDynamicsRotate && mode <= kDynamicsRotateZ) ? mode : -1;
}

void FerWndOGLDisp::EndDynamics(int keep) {
  if (dynamicsStarted_ && keep) {
    ++keptViews_;
    // Reached from the window's own menu, outside any command: the reads need the host's guard.
    Guarded([this] { Redraw(); });
  }
  dynamicsStarted_ = false;
  dynamicsMode_ = -1;
}

void FerWndOGLDisp::SetResourceModule(HINSTANCE module, const std::array<UINT, 4>& bitmaps) {
  resourceModule_ = module;
  toolBitmaps_ = bitmaps;
}

void FerWndOGLDisp::ShowStandardView(int view) {
  // Model to eye for each view, model z up: front, back, left, right, top, bottom, then the
  // isometric one (all three axes drawn alike), a dimetric one (x and y alike, z longer) and a
  // trimetric one (each axis its own length).
  static constexpr double kDirections[kStandardViews][3] = {
      {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {1, -1, 1}, {1, -1, 0.5}, {1, -0.5, 0.75}};
  if (view < 0 || view >= kStandardViews) return;
  standardView_ = view;
  FerView fresh;
  for (int i = 0; i < 3; ++i) fresh.toward[i] = kDirections[view][i];
  SetView(fresh);
}

void FerWndOGLDisp::Close() {
  StopAnimation();
  window_.reset();
}

void FerWndOGLDisp::ForceRecreate() {
  if (!GetDisplayHandle()) return;
  const bool wasVisible = window_->IsWindowVisible();
  window_.reset();
  if (Open() && wasVisible) window_->ShowWindow(SW_SHOW);
  Redraw();
}
