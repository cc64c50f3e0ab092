/*
 * Implements the tool's single window: it builds the list, the title, two buttons that share one
 * place and a check box, and it gives the workflow its user-interface operations by forwarding
 * each one to a control. A button press starts a step through steps_ on the database thread. There
 * the step wraps the window in a PostedWindow, so every list or button call is carried back to the
 * user-interface thread. It also wraps the ODBC objects in a progress-reporting database and runs
 * the chosen LogCleanupWorkflow member. What the step learned is kept in lastStep_ for the next
 * press and recorded by a StepJournal. load and save stream the controls, the database objects and
 * the server address in one fixed order.
 */
#include "shell/main_window.h"

#include "shell/database/odbc_database.h"
#include "shell/database/progress_database.h"
#include "shell/password_hint.h"
#include "shell/posted_window.h"
#include "shell/window_texts.h"
#include "workflow/step_journal.h"

using namespace window_texts;

const ClassInfo rg_my_main_window::kClassInfo{"rg_my_main_window", &Form::kClassInfo};

rg_my_main_window::rg_my_main_window(const Settings& settings)
    : settings_(settings),
      files_(settings.driveFolders),
      steps_(*this, titleLabel_, outputList_, {&initButton_, &cleanButton_, &plainProjectCheck_},
             [this] {
               // Every ADO object goes on the thread that made it.
               dbConnection_.closeAll();
               dbRecordSet_.reset();
             }) {
  // The caption is the fixed prefix followed by the support number; when no number is set, only
  // the prefix shows.
  setCaption(Text(kCaptionPrefix) + settings.supportPhoneNumber);
}

rg_my_main_window::~rg_my_main_window() {
  // No click reaches the window once its destruction has begun; the members
  // then go in reverse order: the step runner (whose last task releases the
  // database objects on their thread), the controls, then the native form.
  selfLink_.close();
}

int32_t rg_my_main_window::createControls() {
  using namespace control_flags;
  setOpacity(240);

  const FontSpec listFont{Text(kListFontFace), 15, true};
  const FontSpec titleFont{Text(kListFontFace), 16, true};
  const Colour buttonFace = Colour::of(SystemColour::buttonFace);
  // ok starts at 1 and is bitwise-ANDed with each create's answer, so one answer of 0 makes the
  // result 0, while every later control is still created.
  int32_t ok = 1;

  ok &= outputList_.create(*this, {.id = kOutputListId,
                                   .rect = {21, 54, 456, 248},
                                   .text = {},
                                   .font = listFont,
                                   .flags = visible | tabStop | verticalScroll | borderless |
                                            notifyParent | expandTabs | noIntegralHeight,
                                   .textColour = Colour::rgb(0, 0, 255),
                                   .backColour = buttonFace,
                                   .extraLineHeight = 1});
  ok &= titleLabel_.create(*this, {.id = kTitleLabelId,
                                   .rect = {21, 6, 456, 40},
                                   .text = Text(kTitle),
                                   .font = titleFont,
                                   .flags = visible | centred | noPrefix,
                                   .textColour = Colour::of(SystemColour::windowText),
                                   .backColour = buttonFace,
                                   .extraLineHeight = 0});

  // The bound target is selfLink_'s object, not this, and clickThunk casts it back to the window;
  // the trailing 0 reaches clickThunk as the parameter it ignores.
  initButton_.clickEvent().bind(&clickThunk, selfLink_.get(), 0);
  ok &= initButton_.create(*this, {.id = kInitButtonId,
                                   .rect = {133, 310, 240, 40},
                                   .text = Text(kInitButtonText),
                                   .font = {},
                                   .flags = visible | tabStop | wrapText,
                                   .textColour = {},
                                   .backColour = {},
                                   .extraLineHeight = 0});
  // Same place as initButton; shown only by a successful initialisation.
  cleanButton_.clickEvent().bind(&clickThunk, selfLink_.get(), 0);
  // Unlike initButton_, its flags lack `visible`, so it starts hidden; both buttons bind the same
  // thunk, and onButtonClicked tells them apart by the sender.
  ok &= cleanButton_.create(*this, {.id = kCleanButtonId,
                                    .rect = {133, 310, 240, 40},
                                    .text = Text(kCleanButtonText),
                                    .font = {},
                                    .flags = tabStop | wrapText,
                                    .textColour = {},
                                    .backColour = {},
                                    .extraLineHeight = 0});
  ok &= plainProjectCheck_.create(*this, {.id = kPlainProjectCheckId,
                                          .rect = {21, 310, 80, 40},
                                          .text = Text(kPlainProjectText),
                                          .font = {},
                                          .flags = visible | tabStop | wrapText,
                                          .textColour = {},
                                          .backColour = {},
                                          .extraLineHeight = 0});
  return ok;
}

// These operations touch the controls directly, so they belong on the user-interface thread; a
// running step reaches them only through the PostedWindow built in runStep.
int32_t rg_my_main_window::appendLine(const Text& line) { return outputList_.appendLine(line); }
void rg_my_main_window::clearList() { outputList_.clear(); }
void rg_my_main_window::hideInitButton() { initButton_.hide(); }
void rg_my_main_window::showCleanButton() { cleanButton_.show(); }
bool rg_my_main_window::plainProjectChecked() { return plainProjectCheck_.isChecked(); }
bool rg_my_main_window::fitsOneLine(const Text& line) { return outputList_.fitsOneLine(line); }
void rg_my_main_window::showLine(int32_t index) { outputList_.showLine(index); }

// Each entry point passes the LogCleanupWorkflow member to run; runStep calls it through the
// pointer inside the step.
void rg_my_main_window::initialiseSystem() {
  runStep(StepKind::initialise, &LogCleanupWorkflow::initialiseSystem);
}

void rg_my_main_window::cleanLog() { runStep(StepKind::cleanup, &LogCleanupWorkflow::cleanLog); }

void rg_my_main_window::runStep(StepKind kind, void (LogCleanupWorkflow::*step)()) {
  // Read here, on the user-interface thread, for the step to take along.
  const bool plainProject = plainProjectChecked();
  // Copied into the closure by value, as is the hint below, whose init-capture is evaluated here
  // on the user-interface thread, so the step never reads settings_ or builds the hint on its own
  // thread.
  const Text password = settings_.databasePassword;
  steps_.start(
      kind, [this, kind, step, plainProject, password, hint = password_hint::passwordHint()](
                ClosureQueue& uiThread, StepProgress& progress) {
        // Made first, so it is destroyed last; its lastCleanupInterrupted answer is passed to the
        // workflow, and ended records this press's outcome.
        const StepJournal journal(history_, kind, serverAddress_);
        PostedWindow window(*this, uiThread, plainProject);
        // OdbcDatabase drives the window's connection and record set, and ProgressDatabase layers
        // the step's progress reporting over it.
        OdbcDatabase odbc(dbConnection_, dbRecordSet_);
        ProgressDatabase database(odbc, progress);
        dbConnection_.setConnectObserver(&database);
        // lastStep_.facts carries what the previous press learned into this one.
        LogCleanupWorkflow workflow(window, database, files_, serverAddress_, password,
                                    {hint, lastStep_.facts, journal.lastCleanupInterrupted()});
        (workflow.*step)();
        dbConnection_.setConnectObserver(nullptr);
        // Written on the database thread, which is why the header allows reading lastStepOutcome
        // only while no step runs.
        lastStep_ = workflow.outcome();
        journal.ended(lastStep_);
      });
}

int32_t rg_my_main_window::onButtonClicked(ObjectBase* sender) {
  // A press during a running step is dropped, so at most one step uses the database objects at a
  // time.
  if (steps_.running()) return 0;
  // Both comparisons are made; one sender matches at most one.
  if (sender == &cleanButton_) cleanLog();
  if (sender == &initButton_) initialiseSystem();
  return 0;
}

int32_t rg_my_main_window::clickThunk(ObjectBase* target, ObjectBase* sender, int32_t) {
  return static_cast<rg_my_main_window*>(target)->onButtonClicked(sender);
}

// The new window refers to the same Settings object, which therefore must outlive it as well; no
// controls, outcome or address are carried over.
std::unique_ptr<ObjectBase> rg_my_main_window::create() const {
  return std::make_unique<rg_my_main_window>(settings_);
}

std::unique_ptr<ObjectBase> rg_my_main_window::clone() const { return create(); }

// Answers 1 only when assigned from itself, and changes nothing either way.
int32_t rg_my_main_window::assignFrom(const ObjectBase& other) { return &other == this ? 1 : 0; }

// The order must match save exactly: the five controls, the connection, the record set, then the
// server address.
void rg_my_main_window::load(ByteStream& in) {
  outputList_.load(in);
  titleLabel_.load(in);
  initButton_.load(in);
  cleanButton_.load(in);
  plainProjectCheck_.load(in);
  dbConnection_.load(in);
  dbRecordSet_.load(in);
  in.readText(serverAddress_);
}

void rg_my_main_window::save(ByteStream& out) const {
  outputList_.save(out);
  titleLabel_.save(out);
  initButton_.save(out);
  cleanButton_.save(out);
  plainProjectCheck_.save(out);
  dbConnection_.save(out);
  dbRecordSet_.save(out);
  out.writeText(serverAddress_);
}
