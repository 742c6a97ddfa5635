/*
 * Lets the user tick materials from a material library and the properties to plot, then builds one
 * graph per ticked property with one series per ticked material. Each point is one temperature row
 * of that material, with both values converted to host units. OnInitDialog fills both check lists
 * from the library names and the caller's property names. OnOK reads the ticks and reports names
 * the library no longer finds. It then either shows the graphs, handing each one over, or keeps
 * the dialog open when the first graph has no lines.
 */
#include "gui/graph2d/UIGraphMaterialDlg.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "amg/CaeGraph.h"
#include "amg/CaeList.h"
#include "cadInterface/CadAppControl.h"
#include "cadInterface/CadMaterialLibrary.h"
#include "cadInterface/CadResources.h"
#include "gui/utils/UIPickers.h"
#include "res/ResourceIds.h"

namespace {

// How many leading properties start ticked; a shorter list simply has all of its entries ticked.
constexpr int kTickedAtStart = 5;
// Unit code passed to CaeUnit::NativeToHost for every temperature on the x axis.
constexpr int kTemperatureUnit = 2;
// The dialog's property i is value kValueOfProperty[i] of a material row (Poisson's ratio, value
// 3, is never plotted).
constexpr int kValueOfProperty[] = {CaeMaterial::kDensity,   CaeMaterial::kModulus,     CaeMaterial::kShearModulus,
                                    CaeMaterial::kYield,     CaeMaterial::kUltimate,    CaeMaterial::kConductivity,
                                    CaeMaterial::kExpansion, CaeMaterial::kSpecificHeat};
constexpr int kPlottedProperties = static_cast<int>(std::size(kValueOfProperty));

CString materialText(UINT id) {
  CaeString text;
  resLoadString(text, id);
  return CString(text.c_str());
}

}  // namespace

BEGIN_MESSAGE_MAP(CGraphMaterialDlg, CResizableDlg)
ON_BN_CLICKED(IDHELP, OnHelp)
END_MESSAGE_MAP()

CGraphMaterialDlg::CGraphMaterialDlg(CWnd* parent) : CResizableDlg(IDD_GRAPH_MATERIAL, parent) {}

BOOL CGraphMaterialDlg::OnInitDialog() {
  m_listProperties.SubclassDlgItem(IDC_GRAPH_PROPERTIES, this);
  m_listMaterials.SubclassDlgItem(IDC_GRAPH_MATERIALS, this);
  CResizableDlg::OnInitDialog();

  m_listMaterials.ResetContent();
  if (m_pLibrary) {
    CaeOwningList<CaeString> names;  // the names are ours to free
    m_pLibrary->ListNames(names);
    // Walks the nodes until one holds no item, which ends the list.
    for (auto* node = names.FirstNode(); node->HasItem(); node = node->Next())
      m_listMaterials.AddString(node->Item()->c_str());
  }
  for (int i = 0; i < m_listMaterials.GetCount(); ++i) {
    CString text;
    m_listMaterials.GetText(i, text);
    // Ticks every entry whose text equals m_strMaterial.
    if (text.str() == m_strMaterial.str()) m_listMaterials.SetCheck(i, BST_CHECKED);
  }
  // SelectString with -1 searches from the top and selects the first entry beginning with the
  // text, so it highlights the material just ticked.
  if (!m_strMaterial.IsEmpty()) m_listMaterials.SelectString(-1, m_strMaterial);

  m_listProperties.ResetContent();
  for (int i = 0; i < m_propertyNames.GetSize(); ++i) {
    m_listProperties.AddString(m_propertyNames[i]);
    if (i < kTickedAtStart) m_listProperties.SetCheck(i, BST_CHECKED);
  }
  return TRUE;
}

void CGraphMaterialDlg::OnOK() {
  const CString suffix = materialText(IDS_GRAPH_VERSUS) + materialText(IDS_LBC_TEMPERATURE);
  const CString xTitle = materialText(IDS_LBC_TEMPERATURE) + " " + m_strTempUnit;
  std::vector<std::unique_ptr<CaeGraph>> graphs;
  std::vector<CString> missing;
  // The three bounds keep i valid for the list box, the caller's names and kValueOfProperty, so at
  // most kPlottedProperties properties are ever plotted.
  for (int i = 0; i < m_listProperties.GetCount() && i < m_propertyNames.GetSize() && i < kPlottedProperties; ++i) {
    if (m_listProperties.GetCheck(i) != BST_CHECKED) continue;
    auto graph = std::make_unique<CaeGraph>();
    graph->SetName(CaeString((m_propertyNames[i] + suffix).str().c_str()));
    graph->XAxis(CaeGraphAxis(CaeString(xTitle.str().c_str())));
    const CString unitLabel = i < m_unitLabels.GetSize() ? m_unitLabels[i] : CString();
    graph->YAxis(CaeGraphAxis(CaeString((m_propertyNames[i] + " " + unitLabel).str().c_str())));
    int series = -1;
    int type = 2;
    for (int m = 0; m < m_listMaterials.GetCount(); ++m) {
      if (m_listMaterials.GetCheck(m) != BST_CHECKED) continue;
      CString name;
      m_listMaterials.GetText(m, name);
      CaeMaterial* material = m_pLibrary ? m_pLibrary->Find(CaeString(name.str().c_str())) : nullptr;
      if (!material) {
        // A name the library no longer holds is left out (and said once), not read blindly.
        if (graphs.empty()) missing.push_back(name);
        continue;
      }
      // series counts only materials that were found, so series titles run 0, 1, 2 without gaps.
      ++series;
      graph->SetSeriesTitle(series, CaeString(name.str().c_str()));
      CaeArray<double> temperatures;
      material->GetTemps(temperatures);
      for (int r = 0; r < temperatures.Count(); ++r) {
        double values[CaeMaterial::kPropCount] = {};
        // A temperature whose row GetProp cannot read adds no point; values start zeroed.
        if (!material->GetProp(temperatures[r], values)) continue;
        // Without a unit for property i, the native value is plotted unchanged.
        const double unit =
            i < m_units.Count() ? m_units[i].NativeToHost(values[kValueOfProperty[i]]) : values[kValueOfProperty[i]];
        graph->AddPoint(CaeUnit::NativeToHost(kTemperatureUnit, temperatures[r]), unit, series, -1);
      }
      // type ends 0 if any found material has NumProp() above 1, else 1 if any has exactly one,
      // else stays 2 when no material was found; e.g. counts 1 then 3 give 1 then 0, and a later 1
      // leaves 0.
      if (material->NumProp() == 1 && type == 2) type = 1;
      if (material->NumProp() > 1) type = 0;
    }
    graph->Type(type);
    graphs.push_back(std::move(graph));
  }
  for (const CString& name : missing) {
    char text[512];
    // The resource text is the format and the material name its argument; anything past 511
    // characters is cut.
    std::snprintf(text, sizeof text, materialText(IDS_GRAPH_MATERIAL_MISSING).str().c_str(), name.str().c_str());
    CadMessageBox(GetSafeHwnd(), text, MB_OK | MB_ICONEXCLAMATION);
  }
  // Only the first graph's line count decides; returning lets the vector delete every graph built.
  if (graphs.empty() || graphs.front()->NumPolyLine() == 0) return;  // the dialog stays; the graphs go
  EndDialog(IDOK);
  // After EndDialog, release() means the vector no longer deletes the graphs passed to
  // UIShowGraphWindow.
  for (auto& graph : graphs) UIShowGraphWindow(graph.release());
}

void CGraphMaterialDlg::OnHelp() { UIShowHelp(kTemplateHelpBase + IDD_GRAPH_MATERIAL, HELP_CONTEXT); }
