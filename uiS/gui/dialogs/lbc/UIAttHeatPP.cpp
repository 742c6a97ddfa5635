/*
 * Shows the heat-condition page of the attribute sheet. A type combo chooses the category; an
 * upper value holds the ambient temperature or the condition value; a lower constant-or-table
 * group is shown for convection and volumetric heat flow. UpdateControls runs on activation, on a
 * type change and on the constant and table radios, and brings the geometry kind, the visible
 * groups and the unit texts into line with the category. DoDataExchange refuses bad values on
 * save, and OnTable edits a temperature table in the graph editor and keeps it only after its rows
 * pass the checks.
 */
#include "gui/dialogs/lbc/UIAttHeatPP.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "amg/CaeUnit.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadDocServices.h"
#include "cadInterface/CadInterface.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlJob.h"
#include "fea/AttCodes.h"
#include "fea/AttLbc.h"
#include "gui/dialogs/lbc/UIAttPS.h"
#include "gui/graph2d/UIGraphEditDlg.h"
#include "gui/utils/UIThermalValues.h"
#include "res/ResourceIds.h"

namespace {

using Kind = COptSelGeomPP::Kind;
constexpr int kTitleMargin = 4;
// SetTitleText estimates a label's width as characters times this width plus kTitleMargin; for
// example, 9 characters give 9 * 6 + 4 = 58.
constexpr int kCharacterWidth = 6;  // the toolkit's list-view string width per character

}  // namespace

BEGIN_MESSAGE_MAP(CAttHeatPP, CUIPage)
ON_CBN_SELCHANGE(IDC_HEAT_TYPE, OnTypeChange)
ON_BN_CLICKED(IDC_HEAT_CONSTANT, UpdateControls)
ON_BN_CLICKED(IDC_HEAT_TEMP_DEPENDENT, UpdateControls)
ON_BN_CLICKED(IDC_HEAT_TABLE, OnTable)
ON_EN_KILLFOCUS(IDC_ATT_NAME, OnNameKillFocus)
END_MESSAGE_MAP()

CAttHeatPP::CAttHeatPP() : CUIPage(IDD_ATT_HEAT, kTemplateHelpBase + IDD_ATT_HEAT) { m_psp.dwFlags |= PSP_HASHELP; }

CAttPS* CAttHeatPP::AttSheet() const { return dynamic_cast<CAttPS*>(sheet()); }

void CAttHeatPP::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  const bool save = dx->m_bSaveAndValidate;
  // The category is read only on save; on load it is -1, so `tabled` is false.
  const int category = save ? Category() : -1;
  const bool tabled = category == CAttPS::kConvection || category == CAttPS::kVolumetricHeatFlow;
  // A value the environment takes is refused where it is typed ("nan", "inf" and numbers beyond
  // every condition's bound parse); its edit keeps the text. Temperatures and film coefficients
  // are held to their own rules on OK.
  DDX_Text(dx, IDC_HEAT_VALUE, m_dValue);
  // Volumetric heat flow is skipped because its upper value is hidden (see UpdateGroups).
  if (save && category != CAttPS::kVolumetricHeatFlow && !UIAcceptConditionValue(ValueUnitType(category), m_dValue))
    dx->Fail();
  DDX_Radio(dx, IDC_HEAT_CONSTANT, m_bTempDependent);
  DDX_Text(dx, IDC_HEAT_CONSTANT_VALUE, m_dConstantValue);
  // The constant value is checked only when a tabled category is constant; with a table chosen,
  // the typed constant is not validated.
  if (save && tabled && !m_bTempDependent && !UIAcceptConditionValue(ConstantUnitType(category), m_dConstantValue))
    dx->Fail();
  DDX_CBIndex(dx, IDC_HEAT_TYPE, m_nType);
  DDX_Text(dx, IDC_ATT_NAME, m_strName);
  if (dx->m_bSaveAndValidate &&
      !CadAcceptTypedName(this, IDC_ATT_NAME, m_strName, IDS_CONDITION_NAME_REQUIRED, IDS_CONDITION_NAME_TOO_LONG))
    dx->Fail();
}

// Convection ambient and fixed temperatures start at the model's reference temperature, and every
// other category starts at 0.
double CAttHeatPP::StartValue(int category) {
  const bool temperature = category == CAttPS::kConvection || category == CAttPS::kFixedTemperature;
  return temperature ? UIReferenceTemperatureInHostUnits() : 0.0;
}

// Only convection has a non-zero constant start, the still-air film coefficient.
double CAttHeatPP::StartConstantValue(int category) {
  return category == CAttPS::kConvection ? UIStillAirFilmCoefficientInHostUnits() : 0.0;
}

BOOL CAttHeatPP::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (CAttPS* ps = AttSheet()) {
    // Only a new condition records the shown category; OnTypeChange swaps start values only while
    // it is 0 or above.
    if (!ps->m_bModify) m_nShownCategory = m_nType;
    // Named on the edge kind: Heat Flow has no face type.
    ps->FillTypeList(*this, IDC_HEAT_TYPE, CAttPS::kConvection, CAttPS::kHeatFlow, Kind::kEdge, m_nType);
    // A sheet brought back after "&Change View" keeps the name typed before it was parked.
    if (!m_bNameEdited) ps->CopyNameText(*this, IDC_HEAT_TYPE, IDC_ATT_NAME);
  }
  return TRUE;
}

BOOL CAttHeatPP::OnSetActive() {
  UpdateControls();
  return CPropertyPage::OnSetActive();
}

// Resizes the label to the estimated text width and sets its text; it returns that width, or 0
// when the control is missing.
int CAttHeatPP::SetTitleText(int titleId, const CString& text) {
  CWnd* title = GetDlgItem(titleId);
  if (!title) return 0;
  std::string measured = static_cast<const char*>(text);
  // A single '&' marks a mnemonic and draws no character, so it is left out of the width.
  std::erase(measured, '&');
  const int width = static_cast<int>(measured.size()) * kCharacterWidth + kTitleMargin;
  RECT rect{};
  title->GetWindowRect(&rect);
  // The screen rectangle is mapped to page coordinates so that MoveWindow keeps the label in
  // place.
  ScreenToClient(&rect);
  title->MoveWindow(rect.left, rect.top, width, rect.bottom - rect.top);
  title->SetWindowText(text);
  title->Invalidate();
  return width;
}

int CAttHeatPP::Category() const {
  // The raw combo index is mapped through the sheet's CategoryOr; without a sheet the index itself
  // is used.
  const int chosen = static_cast<CComboBox*>(GetDlgItem(IDC_HEAT_TYPE))->GetCurSel();
  const CAttPS* ps = AttSheet();
  return ps ? ps->CategoryOr(chosen) : chosen;
}

int CAttHeatPP::ValueUnitType(int category) const {
  // Convection ambient and fixed temperatures are temperatures; other values use the chosen type's
  // unit, with no unit when the page has no sheet.
  if (category == CAttPS::kConvection || category == CAttPS::kFixedTemperature) return CaeUtTemperature;
  const CAttPS* ps = AttSheet();
  return ps ? CAttPS::ValueUnitType(ps->ChosenType(category)) : static_cast<int>(CaeUtNone);
}

int CAttHeatPP::ConstantUnitType(int category) const {
  if (category == CAttPS::kConvection) return CaeUtFilmCoefficient;
  const CAttPS* ps = AttSheet();
  return ps ? CAttPS::ValueUnitType(ps->ChosenType(category)) : static_cast<int>(CaeUtNone);
}

void CAttHeatPP::UpdateGeometry(int category) {
  CAttPS* ps = AttSheet();
  COptSelGeomPP& geometry = ps->m_geomPage;
  switch (category) {
    case CAttPS::kConvection:
    case CAttPS::kHeatFlux:
      // Convection and flux need a face: other geometry is cleared, and the current selection is
      // offered again before the kind is forced to face.
      if (geometry.m_nKind != Kind::kFace) ps->ClearGeometry();
      ps->TakeCurrentSelection(FALSE, TRUE, FALSE, FALSE);
      geometry.m_nKind = Kind::kFace;
      break;
    case CAttPS::kVolumetricHeatFlow:
      if (geometry.m_nKind != Kind::kSolid) ps->ClearGeometry();
      ps->TakeCurrentSelection(TRUE, FALSE, FALSE, FALSE);
      geometry.m_nKind = Kind::kSolid;
      break;
    case CAttPS::kFixedTemperature:
      // A fixed temperature accepts a face, edge or vertex; only a kind at or below solid is
      // cleared, and the kind falls back to face when the selection gives nothing.
      if (geometry.m_nKind <= Kind::kSolid) {
        ps->ClearGeometry();
        ps->TakeCurrentSelection(FALSE, TRUE, TRUE, TRUE);
        if (!ps->HasGeometry()) geometry.m_nKind = Kind::kFace;
      }
      break;
    case CAttPS::kHeatFlow:
      // Heat flow keeps an edge or vertex; otherwise the geometry is cleared and the kind falls
      // back to edge.
      if (geometry.m_nKind != Kind::kEdge && geometry.m_nKind != Kind::kVertex) {
        ps->ClearGeometry();
        ps->TakeCurrentSelection(FALSE, FALSE, TRUE, TRUE);
        if (!ps->HasGeometry()) geometry.m_nKind = Kind::kEdge;
      }
      break;
    default: break;
  }
  // Only flux and flow symbols may be scaled; any other category switches the symbol to a fixed
  // size.
  const bool scaled = category == CAttPS::kHeatFlux || category == CAttPS::kHeatFlow;
  ps->m_symbolPage.m_bScaledAllowed = scaled;
  if (!scaled) ps->m_symbolPage.m_nSizeMode = CSymbolPP::kFixed;
}

void CAttHeatPP::UpdateGroups(int category) {
  const bool lower = category == CAttPS::kConvection || category == CAttPS::kVolumetricHeatFlow;
  for (int id : {IDC_HEAT_CONSTANT, IDC_HEAT_TEMP_DEPENDENT, IDC_HEAT_LOWER_TITLE, IDC_HEAT_LOWER_LABEL,
                 IDC_HEAT_CONSTANT_VALUE, IDC_HEAT_CONSTANT_UNIT, IDC_HEAT_TABLE})
    CAttPS::ShowControl(*this, id, lower);
  if (lower) {
    // The radio state is read from the control, not from m_bTempDependent, because the radios call
    // UpdateControls before any data exchange.
    const bool constant = !IsDlgButtonChecked(IDC_HEAT_TEMP_DEPENDENT);
    CAttPS::EnableControl(*this, IDC_HEAT_CONSTANT_VALUE, constant);
    CAttPS::EnableControl(*this, IDC_HEAT_CONSTANT_UNIT, constant);
    CAttPS::EnableControl(*this, IDC_HEAT_TABLE, !constant);
  }
  // The upper value group is hidden only for volumetric heat flow, which has no ambient value.
  const bool upper = category != CAttPS::kVolumetricHeatFlow;
  for (int id : {IDC_HEAT_VALUE, IDC_ATT_FRAME_LABEL, IDC_HEAT_UNIT, IDC_HEAT_UPPER_TITLE})
    CAttPS::ShowControl(*this, id, upper);
}

void CAttHeatPP::UpdateTexts(int category) {
  CAttPS* ps = AttSheet();
  int kind = ps->m_geomPage.m_nKind;
  // The unit shown follows the type resolved from the category and the geometry kind that
  // UpdateGeometry may just have changed.
  const int type = ps->ResolveAttType(category, kind);
  CString unit = CAttPS::UnitText(type);
  if (category == CAttPS::kConvection || category == CAttPS::kVolumetricHeatFlow) {
    SetDlgItemText(IDC_HEAT_CONSTANT_UNIT, unit);
    SetDlgItemText(IDC_HEAT_UNIT, CAttPS::UnitText(ToAttType(AttCode::BodyTemperature)));
    // Titles start with a space, which OnTable strips when it builds the graph titles.
    SetTitleText(IDC_HEAT_UPPER_TITLE, CString(" ") + CAttPS::Text(IDS_HEAT_AMBIENT_TITLE));
    SetTitleText(IDC_HEAT_LOWER_TITLE,
                 CString(" ") + CAttPS::Text(category == CAttPS::kConvection ? IDS_HEAT_FILM_TITLE
                                                                             : IDS_LBC_VOLUMETRIC_HEAT_FLOW));
    return;
  }
  // A heat flow's unit differs between edge and vertex until one is picked.
  if (category == CAttPS::kHeatFlow && !ps->HasGeometry()) unit += " ...";
  SetDlgItemText(IDC_HEAT_UNIT, unit);
  CString title = unit;
  if (type == AttCode::VertexHeatFlow || type == AttCode::EdgeHeatFlow) title = CAttPS::Text(IDS_HEAT_FLOW_TITLE);
  if (type == AttCode::FaceHeatFlux) title = CAttPS::Text(IDS_HEAT_FLUX_TITLE);
  if (type == AttCode::VertexFixedTemperature || type == AttCode::FaceFixedTemperature ||
      type == AttCode::EdgeFixedTemperature)
    title = CAttPS::Text(IDS_HEAT_FIXED_TEMPERATURE_TITLE);
  SetTitleText(IDC_HEAT_UPPER_TITLE, CString(" ") + title);
}

void CAttHeatPP::UpdateControls() {
  CAttPS* ps = AttSheet();
  // Does nothing before the page window exists or without an attribute sheet.
  if (!ps || !GetSafeHwnd()) return;
  const int category = Category();
  ps->EnableButtons(TRUE);
  // Geometry is updated first because UpdateTexts resolves the type from the geometry kind.
  UpdateGeometry(category);
  UpdateGroups(category);
  UpdateTexts(category);
  ps->SetPickFilter(category, 0);
}

void CAttHeatPP::OnTypeChange() {
  UpdateControls();
  CAttPS* ps = AttSheet();
  if (!ps) return;
  if (!ps->m_bModify) {
    const int category = static_cast<CComboBox*>(GetDlgItem(IDC_HEAT_TYPE))->GetCurSel();
    int kind = ps->m_geomPage.m_nKind;
    const int type = ps->ResolveAttType(category, kind);
    // A new condition's symbol colour follows the newly chosen type.
    if (CadInterface* cad = CadInterface::GetCurrent()) ps->m_symbolPage.SetColor(cad->GetLbcDimension(type));
    if (m_nShownCategory >= 0 && m_nShownCategory != category) {
      // Both edits receive the previous and the new category's start values.
      CAttPS::ReplaceStartValue(*this, IDC_HEAT_VALUE, StartValue(m_nShownCategory), StartValue(category));
      CAttPS::ReplaceStartValue(*this, IDC_HEAT_CONSTANT_VALUE, StartConstantValue(m_nShownCategory),
                                StartConstantValue(category));
    }
    m_nShownCategory = category;
  }
  // The name follows the type until the user has edited it.
  if (!m_bNameEdited) ps->CopyNameText(*this, IDC_HEAT_TYPE, IDC_ATT_NAME);
}

namespace {

// Compares every readable point's value with the first readable one across all polylines. For
// example, values 10, 10, 12 give true at the third point, while an empty graph or a single point
// gives false.
bool ValuesDiffer(const CaeGraph& graph) {
  bool any = false;
  double first = 0.0;
  for (CaePolyLine* line = graph.FirstPolyLine(); line; line = graph.NextPolyLine(line))
    for (int i = 0; i < line->NumPoints(); ++i) {
      double x = 0.0, y = 0.0;
      if (!line->GetPoint(x, y, i)) continue;
      if (any && y != first) return true;
      first = any ? first : y;
      any = true;
    }
  return false;
}

// Each row keeps the rules its values keep where they are typed alone: the temperature lies above
// absolute zero, a film coefficient above 0 (a heat generation may be of either sign), each
// within the bound of every condition value. The first row that breaks one is refused with its box.
bool RowsAcceptable(const CaeGraph& graph, bool film, int valueUnit) {
  for (CaePolyLine* line = graph.FirstPolyLine(); line; line = graph.NextPolyLine(line))
    for (int i = 0; i < line->NumPoints(); ++i) {
      double x = 0.0, y = 0.0;
      if (!line->GetPoint(x, y, i)) continue;
      // Points are converted to host units because the acceptance checks take values as the user
      // types them.
      if (!UIAcceptTemperature(CaeUnit::NativeToHost(CaeUtTemperature, x))) return false;
      const double value = CaeUnit::NativeToHost(valueUnit, y);
      if (!(film ? UIAcceptFilmCoefficient(value) : UIAcceptConditionValue(valueUnit, value))) return false;
    }
  return true;
}

}  // namespace

// The film coefficient or heat generation against temperature, in the graph editor. OK keeps the
// edited points (a first edit makes the page's graph); Cancel changes nothing.
void CAttHeatPP::OnTable() {
  const bool generation = Category() == CAttPS::kVolumetricHeatFlow;
  int valueUnit = CaeUtFilmCoefficient;
  // Heat generation uses the descriptor's unit for its values when one is found; otherwise the
  // film coefficient unit applies.
  if (generation) {
    CadInterface* cad = CadInterface::GetCurrent();
    const AttLbcDescript* descriptor = cad ? cad->FindLbcDescript(ToAttType(AttCode::VolumetricHeatFlow)) : nullptr;
    if (descriptor) valueUnit = descriptor->unitType;
  }
  // A reference to the page's own member, so that creating the graph below fills the member.
  std::unique_ptr<CaeGraph>& graph = generation ? m_pHeatGenGraph : m_pFilmGraph;

  CString yTitle;
  GetDlgItemText(IDC_HEAT_LOWER_TITLE, yTitle);
  std::string y = yTitle.str();
  // Drops the leading space that UpdateTexts gives the title.
  if (!y.empty() && y.front() == ' ') y.erase(0, 1);
  const std::string x = CAttPS::Text(IDS_LBC_TEMPERATURE).str();
  const std::string title = y + " " + resLoadString(IDS_GRAPH_VERSUS).Text() + " " + x;

  CGraphEditDlg editor;
  // The editor starts from the current graph, which is null for a first edit.
  editor.m_graph = graph.get();
  editor.SetXUnitType(CaeUtTemperature);
  editor.SetYUnitType(valueUnit);
  editor.SetColumn(0, x.c_str(), FALSE, TRUE);
  editor.SetColumn(1, y.c_str(), FALSE, TRUE);
  editor.SetTitles(title.c_str(), x.c_str(), y.c_str(), 0);
  if (editor.DoModal() != IDOK) return;
  // A table whose values differ needs the solver program built with the engine, whose film and
  // flux routines read it: for another solver program it is refused here, where it is typed, and
  // the page keeps the table it had.
  CaeGraph edited;
  editor.StoreGraph(&edited);
  if (!RowsAcceptable(edited, !generation, valueUnit)) return;
  if (ValuesDiffer(edited) && !AnlJob::SolverReadsHeatTables()) {
    CadMessageBoxId(IDS_ATT_TABLE_VARIES, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!graph) graph = std::make_unique<CaeGraph>();
  // Only after every check passes is the edit stored into the page's graph.
  editor.StoreGraph(graph.get());
}
