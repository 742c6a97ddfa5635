/*
 * Write-locks a document under the step's name until destruction; a refused lock nulls doc_, so
 * the destructor unlocks nothing.
 */
#include "util/acDocStep.h"

#include "arx/acdocman.h"

DocumentStep::DocumentStep(AcApDocument* doc, const char* name) : doc_(doc) {
  if (doc_ && acDocManagerPtr()->lockDocument(doc_, AcAp::kWrite, name) != Acad::eOk) doc_ = nullptr;
}

DocumentStep::DocumentStep(AcDbDatabase* db, const char* name)
    : DocumentStep(db ? acDocManagerPtr()->document(db) : nullptr, name) {}

DocumentStep::~DocumentStep() {
  if (doc_) acDocManagerPtr()->unlockDocument(doc_);
}
