#include "shell/main_window.h"

#include "shell/database/odbc_database.h"
#include "shell/window_texts.h"
#include "workflow/log_cleanup_workflow.h"

using namespace window_texts;

const ClassInfo rg_my_main_window::kClassInfo{"rg_my_main_window", &Form::kClassInfo};

rg_my_main_window::rg_my_main_window(const Settings& settings)
    : settings_(settings), files_(settings.driveFolders) {
  setCaption(Text(kCaptionPrefix) + settings.supportPhoneNumber);
}

rg_my_main_window::~rg_my_main_window() {
  // No click reaches the window once its destruction has begun; the members
  // then go in reverse order, the controls before the native form.
  selfLink.close();
}

int32_t rg_my_main_window::createControls() {
  using namespace control_flags;
  setOpacity(240);

  const FontSpec listFont{Text(kListFontFace), 15, true};
  const FontSpec titleFont{Text(kListFontFace), 16, true};
  const Colour buttonFace = Colour::of(SystemColour::buttonFace);
  int32_t ok = 1;

  ok &= outputList.create(*this, {.id = kOutputListId,
                                  .rect = {21, 54, 456, 248},
                                  .text = {},
                                  .font = listFont,
                                  .flags = visible | tabStop | verticalScroll | borderless |
                                           notifyParent | expandTabs | noIntegralHeight,
                                  .textColour = Colour::rgb(0, 0, 255),
                                  .backColour = buttonFace,
                                  .extraLineHeight = 1});
  ok &= titleLabel.create(*this, {.id = kTitleLabelId,
                                  .rect = {21, 6, 456, 40},
                                  .text = Text(kTitle),
                                  .font = titleFont,
                                  .flags = visible | centred | noPrefix,
                                  .textColour = Colour::of(SystemColour::windowText),
                                  .backColour = buttonFace,
                                  .extraLineHeight = 0});

  initButton.clickEvent().bind(&clickThunk, selfLink.get(), 0);
  ok &= initButton.create(*this, {.id = kInitButtonId,
                                  .rect = {133, 310, 240, 40},
                                  .text = Text(kInitButtonText),
                                  .font = {},
                                  .flags = visible | tabStop | wrapText,
                                  .textColour = {},
                                  .backColour = {},
                                  .extraLineHeight = 0});
  // Same place as initButton; shown only by a successful initialisation.
  cleanButton.clickEvent().bind(&clickThunk, selfLink.get(), 0);
  ok &= cleanButton.create(*this, {.id = kCleanButtonId,
                                   .rect = {133, 310, 240, 40},
                                   .text = Text(kCleanButtonText),
                                   .font = {},
                                   .flags = tabStop | wrapText,
                                   .textColour = {},
                                   .backColour = {},
                                   .extraLineHeight = 0});
  ok &= plainProjectCheck.create(*this, {.id = kPlainProjectCheckId,
                                         .rect = {21, 310, 80, 40},
                                         .text = Text(kPlainProjectText),
                                         .font = {},
                                         .flags = visible | tabStop | wrapText,
                                         .textColour = {},
                                         .backColour = {},
                                         .extraLineHeight = 0});
  return ok;
}

int32_t rg_my_main_window::appendLine(const Text& line) { return outputList.appendLine(line); }
void rg_my_main_window::clearList() { outputList.clear(); }
void rg_my_main_window::hideInitButton() { initButton.hide(); }
void rg_my_main_window::showCleanButton() { cleanButton.show(); }
bool rg_my_main_window::plainProjectChecked() { return plainProjectCheck.isChecked(); }

void rg_my_main_window::initialiseSystem() {
  OdbcDatabase database(dbConnection, dbRecordSet);
  LogCleanupWorkflow(*this, database, files_, serverAddress, settings_.databasePassword)
      .initialiseSystem();
}

void rg_my_main_window::cleanLog() {
  OdbcDatabase database(dbConnection, dbRecordSet);
  LogCleanupWorkflow(*this, database, files_, serverAddress, settings_.databasePassword).cleanLog();
}

int32_t rg_my_main_window::onButtonClicked(ObjectBase* sender) {
  // Both comparisons are made; one sender matches at most one.
  if (sender == &cleanButton) cleanLog();
  if (sender == &initButton) initialiseSystem();
  return 0;
}

int32_t rg_my_main_window::clickThunk(ObjectBase* target, ObjectBase* sender, int32_t) {
  return static_cast<rg_my_main_window*>(target)->onButtonClicked(sender);
}

std::unique_ptr<ObjectBase> rg_my_main_window::create() const {
  return std::make_unique<rg_my_main_window>(settings_);
}

std::unique_ptr<ObjectBase> rg_my_main_window::clone() const { return create(); }

int32_t rg_my_main_window::assignFrom(const ObjectBase& other) { return &other == this ? 1 : 0; }

void rg_my_main_window::load(ByteStream& in) {
  outputList.load(in);
  titleLabel.load(in);
  initButton.load(in);
  cleanButton.load(in);
  plainProjectCheck.load(in);
  dbConnection.load(in);
  dbRecordSet.load(in);
  in.readText(serverAddress);
}

void rg_my_main_window::save(ByteStream& out) const {
  outputList.save(out);
  titleLabel.save(out);
  initButton.save(out);
  cleanButton.save(out);
  plainProjectCheck.save(out);
  dbConnection.save(out);
  dbRecordSet.save(out);
  out.writeText(serverAddress);
}
