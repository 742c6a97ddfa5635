// The AutoCAD interface's host services over a started host with one drawing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CadInterface/AcCadInterface.h"
#include "amg/CaeEngine.h"
#include "amg/CaeExcept.h"
#include "amg/CaeTransform.h"
#include "amg/CaeVector.h"
#include "arx/acdocman.h"
#include "arx/acutads.h"
#include "arx/dbtrans.h"
#include "arx/hostcmds.h"
#include "arx/hostinput.h"
#include "cadInterface/CadResources.h"
#include "fea/AnlControl.h"
#include "fea/AnlModel.h"
#include "fea/AttLbcCase.h"
#include "frame_support.h"

namespace {

// Each test gets a reset engine, an empty printed-text buffer, a freshly started host with one
// drawing, a new interface and this fixture's AnlControl as the current one, so no state carries
// from one test to the next.
class InterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The engine is reset before the host starts, so nothing an earlier test left in it is seen by
    // the host or the interface.
    CaeEngine::ResetState();
    cadhost::clearPrintedText();
    cadhost::startHost(true);
    // The resource module loaded here stays in effect for the whole test; TearDown undoes it with
    // resResetModuleState only after the interface is gone.
    resSetModuleState(resLoadResourceModule(), nullptr);
    cad = std::make_unique<AcCadInterface>();
    // The interface finds models and cases through the current control, so the tests can check its
    // effect with control.CurrentAnlModel() and the like.
    control.SetCurrent();
  }
  void TearDown() override {
    while (transactions() && transactions()->numActiveTransactions() > 0) transactions()->endTransaction();
    // The interface is released before the resource module state is reset and the host shut down,
    // the reverse of the order SetUp built them in.
    cad.reset();
    resResetModuleState();
    cadhost::clearInput();
    cadhost::shutdownHost();
    cadhost::clearPrintedText();
  }
  // This is the manager of whatever document is current; it can be null, for example after the
  // only document has been closed.
  static AcDbTransactionManager* transactions() { return acCurrentTransactionManager(); }

  std::unique_ptr<AcCadInterface> cad;
  AnlControl control;
};

// A name that matches an existing model regardless of case selects that model and returns true. An
// unknown name returns false and creates a model, so the count goes from two to three.
TEST_F(InterfaceTest, SelectOrCreateModelMatchesNamesIgnoringCase) {
  AnlModel* bracket = control.NewAnlModel("Bracket", AnlVibration);
  control.NewAnlModel("Other", AnlStress);
  // kKeepAnalysisType leaves the matched model's type as it was, so it stays AnlVibration.
  EXPECT_TRUE(cad->SelectOrCreateModel("BRACKET", kKeepAnalysisType));
  EXPECT_EQ(control.CurrentAnlModel(), bracket);
  EXPECT_EQ(bracket->Type(), AnlVibration);
  // On a match, any other type passed in replaces the model's type.
  EXPECT_TRUE(cad->SelectOrCreateModel("bracket", AnlBuckling));
  EXPECT_EQ(bracket->Type(), static_cast<AnlType>(2));

  // Here the type passed in is 7 but the new model comes back with 0, so a new model does not
  // simply keep the value it was given.
  EXPECT_FALSE(cad->SelectOrCreateModel("Fresh", static_cast<AnlType>(7)));
  AnlModel* fresh = control.CurrentAnlModel();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->Name(), "Fresh");
  EXPECT_EQ(fresh->Type(), static_cast<AnlType>(0));
  EXPECT_EQ(control.NumAnlModels(), 3);
}

// A case marked as erased is not a match, so "LOADS" creates a new case and returns false. The
// next lookup, with different case, then finds the new one.
TEST_F(InterfaceTest, SelectOrCreateCasePassesOverErasedCases) {
  AttLbcCase* erased = control.NewLoadCase("Loads");
  erased->MarkAsErased();
  EXPECT_FALSE(cad->SelectOrCreateLoadCase("LOADS"));
  AttLbcCase* created = control.CurrentLoadCase();
  ASSERT_NE(created, nullptr);
  EXPECT_NE(created, erased);
  EXPECT_TRUE(cad->SelectOrCreateLoadCase("loads"));
  EXPECT_EQ(control.CurrentLoadCase(), created);

  // Restraint cases are matched the same way, ignoring case.
  AttLbcCase* fixed = control.NewRestraintCase("Fixed");
  EXPECT_TRUE(cad->SelectOrCreateRestraintCase("FIXED"));
  EXPECT_EQ(control.CurrentRestraintCase(), fixed);
}

// StartTransaction nests: two starts give a count of 2, and an abort and an end each remove one.
// Once the document is closed the count is 0 and starting a transaction throws CaeExcept.
TEST_F(InterfaceTest, TransactionsFollowTheCurrentDocument) {
  EXPECT_EQ(cad->NumActiveTransactions(), 0);
  cad->StartTransaction();
  cad->StartTransaction();
  EXPECT_EQ(cad->NumActiveTransactions(), 2);
  // The manager has graphics flushing enabled while the interface's transactions are open.
  EXPECT_TRUE(transactions()->isGraphicsFlushEnabled());
  cad->AbortTransaction();
  cad->EndTransaction();
  EXPECT_EQ(cad->NumActiveTransactions(), 0);
  // SetTransactionBaseDepth returns the depth it stored, and TransactionBaseDepth reads the same
  // value back.
  EXPECT_EQ(cad->SetTransactionBaseDepth(3), 3);
  EXPECT_EQ(cad->TransactionBaseDepth(), 3);

  // This closes the only document, so after it the interface has no document to run transactions
  // on.
  ASSERT_TRUE(acDocManagerPtr()->closeDocument(acDocManagerPtr()->curDocument()));
  EXPECT_EQ(cad->NumActiveTransactions(), 0);
  EXPECT_THROW(cad->StartTransaction(), CaeExcept);
}

// The document lock taken inside a transaction is gone after AbortTransaction, both in the
// interface's own count and in the document's lock mode.
TEST_F(InterfaceTest, AbortReleasesTheDocumentLockFirst) {
  AcApDocument* document = acDocManagerPtr()->curDocument();
  cad->StartTransaction();
  EXPECT_TRUE(cad->ToggleDocumentLock());
  // HoldsDocumentLock gives a count rather than a bool: 1 while the toggled lock is held.
  EXPECT_EQ(cad->HoldsDocumentLock(), 1);
  EXPECT_NE(document->myLockMode(), AcAp::kNotLocked);
  cad->AbortTransaction();
  EXPECT_EQ(cad->HoldsDocumentLock(), 0);
  EXPECT_EQ(document->myLockMode(), AcAp::kNotLocked);
  EXPECT_EQ(cad->NumActiveTransactions(), 0);
  // The explicit pair does nothing when the lock is already in that state.
  EXPECT_FALSE(cad->UnlockDocument());
  EXPECT_TRUE(cad->LockDocument());
  EXPECT_FALSE(cad->LockDocument());
  EXPECT_TRUE(cad->UnlockDocument());
  EXPECT_EQ(document->myLockMode(), AcAp::kNotLocked);
}

// The host name, name-length limit, free-name and preselection answers, and the product title are
// fixed values the interface reports.
TEST_F(InterfaceTest, HostNamesAndMessages) {
  CString name;
  EXPECT_STREQ(cad->GetCadName(name), "MDT");
  EXPECT_EQ(cad->MaxNameLength(), 255);
  EXPECT_FALSE(cad->AcceptsFreeNames());
  EXPECT_EQ(cad->UsesPreselection(), PreselectionUse::None);
  CaeString title;
  EXPECT_EQ(cad->GetProductTitle(title), 1);
  EXPECT_EQ(title, "Kestrum Inside for Mechanical Desktop V6.2");
  // The message is printed as given, with a newline in front; "%s" and "%" are not treated as
  // format directives.
  cad->PrintMessage("50% of %s done");
  EXPECT_EQ(cadhost::printedText(), "\n50% of %s done");
}

// UndoLastStep places exactly one line in the host's input queue, and it is read at the command
// prompt.
TEST_F(InterfaceTest, UndoLastStepTypesOneUndoForTheHost) {
  cad->UndoLastStep();
  ASSERT_EQ(cadhost::queuedInputCount(), 1u);
  auto item = cadhost::nextInput("Command: ");
  ASSERT_TRUE(item.has_value());
  EXPECT_EQ(item->text, "_.UNDO 1");
}

TEST_F(InterfaceTest, RegenAllAndFlushGraphicsReachTheHost) {
  // The recorder sees the commands the host runs from this point on, so only what RegenAll runs is
  // checked.
  CommandRecorder commands;
  EXPECT_EQ(cad->RegenAll(), 1);
  EXPECT_TRUE(commands.saw("REGENALL"));

  // FlushGraphics inside an open transaction raises the manager's flush count and the host's
  // display updates by exactly one each.
  const int updates = cadhost::displayUpdates();
  cad->StartTransaction();
  const int flushes = transactions()->numGraphicsFlushes();
  EXPECT_EQ(cad->FlushGraphics(), 1);
  EXPECT_EQ(transactions()->numGraphicsFlushes(), flushes + 1);
  EXPECT_EQ(cadhost::displayUpdates(), updates + 1);
  cad->EndTransaction();
}

}  // namespace

namespace {

// With the world UCS the transform is the identity. After the queued answers "Z" and "90" rotate
// the UCS about Z, the user x axis is (0, 1) in world terms and the user y axis is (-1, 0), since
// cos 90° = 0 and sin 90° = 1.
TEST_F(InterfaceTest, UcsTransformHasTheUserAxesInWorldTerms) {
  CaeTransform transform;
  cad->GetUcsTransform(transform);
  EXPECT_TRUE(transform.IsIdentity());

  // The two answers are queued before the command runs, so UCS reads them in order: the axis, then
  // the angle.
  cadhost::queueText("Z");
  cadhost::queueText("90");
  cadhost::runCommand("UCS");
  cad->GetUcsTransform(transform);
  const CaeVector x = transform.UnitVector(0);
  const CaeVector y = transform.UnitVector(1);
  EXPECT_NEAR(x[0], 0.0, 1e-12);
  EXPECT_NEAR(x[1], 1.0, 1e-12);
  EXPECT_NEAR(y[0], -1.0, 1e-12);
  EXPECT_NEAR(y[1], 0.0, 1e-12);
}

}  // namespace
