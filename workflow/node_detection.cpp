// initialiseSystem: where is the database server? The web.config on disk T:,
// else the one on disk U:, else the local server of a plain installation.
#include "workflow/log_cleanup_workflow.h"
#include "workflow/text_file.h"
#include "workflow/workflow_texts.h"

using namespace workflow_texts;

void LogCleanupWorkflow::readAddressFrom(const Text& configPath) {
  // serverAddress holds each intermediate text in turn; only the last counts.
  // The entry is not trimmed: blanks at its ends lie outside the quotes, and
  // the markers hold none, so trimming could not change the value.
  serverAddress_ = files_.readTextFile(configPath);
  serverAddress_ = findBetween(serverAddress_, kEntryStart, kEntryEnd);
  serverAddress_ = findBetween(serverAddress_, kValueStart, kValueEnd);
}

void LogCleanupWorkflow::initialiseSystem() {
  // The first file that exists decides, whatever it holds.
  const Text pathT(kConfigPathT);
  if (files_.fileExists(pathT)) {
    addressSource_ = pathT;
    readAddressFrom(pathT);
    connectAndReport();
    return;
  }
  const Text pathU(kConfigPathU);
  if (files_.fileExists(pathU)) {
    addressSource_ = pathU;
    readAddressFrom(pathU);
    connectAndReport();
    return;
  }
  if (window_.plainProjectChecked()) {
    addressSource_.clear();
    serverAddress_ = Text(kLocalServer);
    connectAndReport();
    return;
  }
  startStep(StepKind::initialise);
  outcome_.result = StepResult::otherNode;
  window_.clearList();
  window_.appendLine(Text(kOtherNode1));
  window_.appendLine(Text(kOtherNode2));
  window_.appendLine(Text(kOtherNode3));
}
