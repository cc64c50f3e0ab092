// The examples of a Markdown document: its fenced code blocks of one language.
#pragma once

#include <string>
#include <vector>

namespace guidetest {

// The guide as this process reaches it (a copy in the build tree; through drive Z: under
// Wine).
std::string guidePath();

// The whole file; empty when it can't be read.
std::string readFile(const std::string& path);

// Every block fenced with ```<language>, its lines joined by '\n'. A fence indented inside
// a list item counts too; its indentation is taken off every line of the block.
std::vector<std::string> fencedBlocks(const std::string& markdown, const std::string& language);

// The one block whose first line names `fileName`; empty when there is none or several.
std::string blockFor(const std::vector<std::string>& blocks, const std::string& fileName);

// The one block that holds `words` anywhere; empty when there is none or several.
std::string blockWith(const std::vector<std::string>& blocks, const std::string& words);

// A line without the blanks it ends in: editors trim them, so the guide can't keep them.
std::string withoutTrailingBlanks(std::string line);

// The lines of a block, each without the blanks it ends in.
std::vector<std::string> blockLines(const std::string& block);

}  // namespace guidetest
