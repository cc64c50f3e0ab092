/*
 * Parses settings text line by line and hands each "key = value" line to its Key's take,
 * collecting one problem line for each line it can't use. firstLineOf remembers which line each
 * accepted key came from, so a repeat is reported with that first number. Reading never stops
 * early, so every bad line is listed.
 */
#include "shell/settings/settings_file.h"

#include <map>

#include "shell/settings/settings_texts.h"
#include "workflow/text_file.h"

namespace settings_file {

using namespace settings_texts;

namespace {

bool startsComment(char16_t c) { return c == u'#' || c == u';'; }

// The line without a comment that follows a blank or tab.
TextView withoutInlineComment(TextView line) {
  // Starting at 1 leaves a marker at the very start alone, since such lines were skipped already.
  // A marker counts only after a blank or tab: "a=b#c" is kept whole, while "a=b #c" is cut to
  // "a=b ".
  for (std::size_t i = 1; i < line.size(); ++i) {
    if (startsComment(line[i]) && (line[i - 1] == u' ' || line[i - 1] == u'\t')) {
      return line.substr(0, i);
    }
  }
  return line;
}

// "[name]": one pair of brackets around the whole line.
bool isSectionLine(TextView line) {
  // "[a]" and "[]" pass; "[a]b]" fails because the first ']' after position 0 is not the last
  // character, and "[a[b]" fails because of the '[' at 2.
  return line.front() == u'[' && line.find_first_of(u"[]", 1) == line.size() - 1 &&
         line.back() == u']';
}

const Key* findKey(const std::vector<Key>& keys, TextView name) {
  for (const Key& key : keys) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

}  // namespace

std::vector<Text> read(TextView content, TextView path, const std::vector<Key>& keys) {
  std::vector<Text> problems;
  std::map<TextView, int32_t> firstLineOf;
  const auto problem = [&problems, path](int32_t number, TextView what) {
    problems.push_back(fill(kLineProblem, {path, text::decimal(number), what}));
  };

  if (!content.empty() && content.front() == u'\uFEFF') content.remove_prefix(1);
  int32_t number = 0;
  std::size_t at = 0;
  while (at < content.size()) {
    // Lines end at '\n'; a last line without one is taken whole, and a trailing '\n' adds no extra
    // empty line because `at` then equals the size.
    std::size_t end = content.find(u'\n', at);
    if (end == TextView::npos) end = content.size();
    const TextView raw = content.substr(at, end - at);
    at = end + 1;
    // Counted before any skip, so comment, blank and faulty lines all keep the numbers an editor
    // shows.
    ++number;
    // Trimming would take a zero at either end away in silence.
    if (raw.find(u'\0') != TextView::npos) {
      problem(number, kZeroByte);
      continue;
    }
    const Text line = trimText(raw);
    if (line.empty() || startsComment(line.front())) continue;

    // Never empty here: the cut is at an index of at least 1 and the trimmed line starts with a
    // non-blank character, so front() is valid.
    const Text usable = trimText(withoutInlineComment(line));
    if (usable.front() == u'[') {
      if (!isSectionLine(usable)) problem(number, kNotSection);
      continue;
    }
    const std::size_t equals = usable.find(u'=');
    if (equals == Text::npos) {
      problem(number, kNotKeyValue);
      continue;
    }
    const Text name = trimText(TextView(usable).substr(0, equals));
    const Text value = trimText(TextView(usable).substr(equals + 1));
    if (name.empty()) {
      problem(number, kNoKey);
      continue;
    }
    const Key* key = findKey(keys, name);
    if (key == nullptr) {
      problem(number, fill(kUnknownKey, {name}));
      continue;
    }
    // Checked before the duplicate and value tests, so every line holding a refused key is
    // reported and its value reaches neither take nor a problem text.
    if (!key->refusal.empty()) {
      problem(number, key->refusal);
      continue;
    }
    // The map key is key->name, which lives in `keys`, not the local `name`, so the view stays
    // valid across lines.
    const auto first = firstLineOf.find(key->name);
    if (first != firstLineOf.end()) {
      problem(number, fill(kAlreadySet, {name, text::decimal(first->second)}));
      continue;
    }
    if (value.empty()) {
      problem(number, fill(kNoValue, {name}));
      continue;
    }
    Text why;
    if (key->take(value, why) != 1) {
      problem(number, why);
      continue;
    }
    // Recorded only after take accepts the value, so a first line that fails leaves a later line
    // free to set the key.
    firstLineOf.emplace(key->name, number);
  }
  return problems;
}

}  // namespace settings_file
