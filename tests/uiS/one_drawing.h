// The CAD application of dialog tests that need a document: one drawing, always usable and
// current, whose data carries an analysis control named "drawing" of type `Control`.
#pragma once
#include "cadInterface/CadApplication.h"
#include "cadInterface/CadDocControl.h"
#include "fea/AnlControl.h"

namespace uistest {

template <class Control = AnlControl>
class OneDrawing : public CadApplication {
 public:
  CadDocControl* CreateDocControl(void* document) override {
    auto* control = new CadDocControl(document);
    auto* data = new CadDocData();
    data->SetAnlControl(new Control("drawing"));
    control->SetData(data);
    return control;
  }
  bool IsDocumentUsable(void*) override { return true; }
  void* CurrentDocument() override { return &document; }
  int document = 0;
};

}  // namespace uistest
