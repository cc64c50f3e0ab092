#pragma once
// rg_my_main_window: the tool's one window, its five controls and the state of
// the workflow. Toolkit-free: the controls and the form have native parts per
// platform, the workflow steps live in workflow/.
#include <cstdint>

#include "core/events.h"
#include "odbc_db/connection.h"
#include "odbc_db/record_set.h"
#include "platform/text.h"
#include "shell/controls.h"
#include "shell/form.h"
#include "shell/settings/settings.h"
#include "shell/step_runner.h"
#include "workflow/file_access.h"
#include "workflow/history.h"
#include "workflow/log_cleanup_workflow.h"
#include "workflow/step_outcome.h"
#include "workflow/window_operations.h"

class rg_my_main_window final : public ClassIdentity<rg_my_main_window, Form>,
                                private WindowOperations {
 public:
  static const ClassInfo kClassInfo;

  enum ControlId : int32_t {
    kOutputListId = 101,
    kTitleLabelId = 102,
    kInitButtonId = 103,
    kCleanButtonId = 104,
    kPlainProjectCheckId = 105,
  };

  // `settings` must outlive the window. The caption is set here; the native
  // window is made by Form::createWindow.
  explicit rg_my_main_window(const Settings& settings);
  ~rg_my_main_window() override;

  int32_t clientWidth() const override { return 500; }
  int32_t clientHeight() const override { return 358; }
  int32_t createControls() override;

  // User-interface operations of the workflow.
  int32_t appendLine(const Text& line) override;
  void clearList() override;
  void hideInitButton() override;
  void showCleanButton() override;
  bool plainProjectChecked() override;
  bool fitsOneLine(const Text& line) override;
  void showLine(int32_t index) override;

  // Workflow entry points: each starts its step on the window's database
  // thread and returns; the lines come as the step runs.
  void initialiseSystem();
  void cleanLog();

  // Handler of both buttons' click events; answers 0. Does nothing while a
  // step runs.
  int32_t onButtonClicked(ObjectBase* sender);
  // A close during a step is put off until it ends (StepRunner).
  bool closeRequested() override { return steps_.closeRequested(); }

  // Read access for tests and for the platform's window checks.
  const ListBox& list() const { return outputList_; }
  const Button& initialiseButton() const { return initButton_; }
  const Button& cleanupButton() const { return cleanButton_; }
  const CheckBox& plainProjectBox() const { return plainProjectCheck_; }
  // Read while no step runs: the database thread writes it.
  const Text& currentServerAddress() const { return serverAddress_; }
  bool stepRunning() const { return steps_.running(); }
  // The last press, whole: messages, the server's raw values, sizes, reasons.
  // Read while no step runs, as the address.
  const StepOutcome& lastStepOutcome() const { return lastStep_; }

  // Common object operations. A window is not copied: create and clone make a
  // fresh window with the same settings; assignFrom answers 0 for any other
  // object, and reset changes nothing.
  bool equals(const ObjectBase& other) const override { return this == &other; }
  std::unique_ptr<ObjectBase> create() const override;
  std::unique_ptr<ObjectBase> clone() const override;
  int32_t assignFrom(const ObjectBase& other) override;
  void reset() override {}
  void load(ByteStream& in) override;
  void save(ByteStream& out) const override;

 private:
  static int32_t clickThunk(ObjectBase* target, ObjectBase* sender, int32_t parameter);
  void runStep(StepKind kind, void (LogCleanupWorkflow::*step)());

  // Members in construction order. The database objects and the server
  // address are touched only on the database thread of steps_.
  ListBox outputList_;
  Label titleLabel_;
  Button initButton_;
  Button cleanButton_;
  CheckBox plainProjectCheck_;
  rg_ShuJuKu_ODBCShuJuKu dbConnection_;
  rg_ShuJuKu_ODBCJiLuJi dbRecordSet_;
  Text serverAddress_;
  // What the last press learned; its facts go to the next press.
  StepOutcome lastStep_;
  SelfLink selfLink_{this};

  // Configuration, not state: the settings and the file system they map.
  const Settings& settings_;
  SystemFileAccess files_;
  // Where every press leaves its record; used on the database thread only.
  const HistoryWriter history_;
  // Last, so that it goes first: its teardown runs on the database thread
  // while the database objects are still there.
  StepRunner steps_;
};
