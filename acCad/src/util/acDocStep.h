// One undo step for work that changes a drawing while no command runs (an optimisation run's
// end, at a poll of its job): a write lock of the drawing's document, named as the step, for as
// long as the object lives. Outside any command what happens meanwhile is one undo step; inside
// one, the command's step holds it.
#pragma once

#include "cadInterface/CadInterface.h"

class AcApDocument;
class AcDbDatabase;

class DocumentStep : public CadUndoStep {
 public:
  // No step without a document (or for a database no open document holds).
  DocumentStep(AcApDocument* doc, const char* name);
  DocumentStep(AcDbDatabase* db, const char* name);
  ~DocumentStep() override;
  DocumentStep(const DocumentStep&) = delete;
  DocumentStep& operator=(const DocumentStep&) = delete;

 private:
  AcApDocument* doc_;
};
