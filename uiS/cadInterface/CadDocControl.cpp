/*
 * Keeps one drawing's host unit system, analysis control, results display and guide state, and
 * moves them in and out of the engine's current slots. Activate makes them current, refreshes the
 * results image when results are visible, and restores the guide state. Deactivate unsets the
 * control and display only where they are this data's own, and saves the guide state.
 * CadDocControl owns one CadDocData; replacing or destroying the control deletes that data, and
 * the control forwards activation to it.
 */
#include "cadInterface/CadDocControl.h"

#include "amg/CaeExcept.h"
#include "amg/CaeMsgCall.h"
#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadApplication.h"
#include "cadInterface/CadUiServices.h"
#include "fea/AnlControl.h"
#include "fea/FerState.h"

// The new system becomes the host system at once, without waiting for Activate.
CadDocData::CadDocData() : hostUnits_(new CadUnitSystem()) { CaeUnitSystem::SetHostSystem(hostUnits_); }

CadDocData::~CadDocData() {
  // Unset only while it is still the host, so a host system set by another drawing stays in place.
  if (CaeUnitSystem::GetHostSystem() == hostUnits_) CaeUnitSystem::SetHostSystem(nullptr);
  delete hostUnits_;
  if (display_) {
    FerDisplay::UnSetCurrent(display_);
    delete display_;
  }
  ReleaseAnlControl();
}

void CadDocData::ReleaseAnlControl() {
  if (!anlControl_) return;
  // The destructor runs this: what fails while the current objects are let go is printed, never
  // raised (an exception out of a destructor ends the program).
  try {
    anlControl_->OnExit();
  } catch (const CaeExcept& error) {
    if (CadInterface* cad = CadInterface::GetCurrent()) {
      cad->PrintMessage("\n");
      cad->PrintMessage(error.String().Text());
    }
  }
  // The engine's control unsets itself when it is current; another drawing's stays current.
  delete anlControl_;
  anlControl_ = nullptr;
}

void CadDocData::Activate() {
  if (hostUnits_) CaeUnitSystem::SetHostSystem(hostUnits_);
  if (anlControl_) anlControl_->SetCurrent();
  if (display_) FerDisplay::SetCurrent(display_);
  SymbolVisibility flags;
  // The base GetSymbolVisibility leaves the flags as they were constructed. Those default flags
  // then decide whether the image is refreshed.
  if (CadDocControl* current = CadCurrentDocControl()) current->GetSymbolVisibility(flags);
  if (flags.results) {
    FerState* state = FerState::GetState();
    CAE_CHECK(state != nullptr);
    state->UpdateImage();
  }
  UIRestoreWizardState(guideState_);
}

void CadDocData::Deactivate() {
  if (anlControl_ && AnlControl::GetCurrent() == anlControl_) AnlControl::UnsetCurrent();
  if (display_) FerDisplay::UnSetCurrent(display_);
  UISaveWizardState(guideState_);
}

CaeUnitSystem* CadDocData::SetHostUnitSystem(CaeUnitSystem* system) {
  if (!system) return nullptr;
  CaeUnitSystem::SetHostSystem(system);
  // Handed back to the caller, which frees it.
  CaeUnitSystem* replaced = hostUnits_ == system ? nullptr : hostUnits_;
  hostUnits_ = system;
  return replaced;
}

void CadDocData::SetAnlControl(AnlControl* control) {
  // Passing the same control again does nothing; ReleaseAnlControl would otherwise delete the
  // control being kept.
  if (control == anlControl_) return;
  ReleaseAnlControl();
  anlControl_ = control;
}

FerDisplay* CadDocData::SetDisplay(FerDisplay* display) {
  // Passing the same display again keeps it rather than deleting it. The call answers the display
  // that was current before.
  if (display_ && display_ != display) {
    FerDisplay::UnSetCurrent(display_);
    delete display_;
  }
  display_ = display;
  FerDisplay* previous = FerDisplay::SetCurrent(display);
  UISetupResultsDisplay();
  return previous;
}

CadDocControl::CadDocControl(void* document) : document_(document) {}

CadDocControl::~CadDocControl() { delete data_; }

void CadDocControl::SetData(CadDocData* data) {
  // Passing the same data again does nothing, so the data being kept is not deleted.
  if (data == data_) return;
  delete data_;
  data_ = data;
}

CadDocData* CadDocControl::GetData() { return data_; }
void* CadDocControl::GetDocument() { return document_; }
void CadDocControl::GetSymbolVisibility(SymbolVisibility& /*flags*/) {}
int CadDocControl::DrawingSaved(const char* /*path*/) { return 1; }
int CadDocControl::DrawingOpened(const char* /*path*/) { return 1; }

void CadDocControl::ActivateData() {
  if (data_) data_->Activate();
}

void CadDocControl::DeactivateData() {
  if (data_) data_->Deactivate();
}
