// The free-format item stream of the data files (Mus-KV.dat, the material files): items are
// separated by blanks, tabs, commas and line ends, and line breaks carry no meaning. The cursor
// counts lines so that a reader can name the line of a bad item.
#pragma once

#include <string>
#include <string_view>

#include "engine/failure.h"

namespace engine {

struct ItemCursor {
  std::string_view Text;  // the rest of the file after the part already read
  std::size_t Position = 0;
  int Line = 1;  // line of Text[Position], counted from 1 in the whole file
};

// Takes the next item: skips blanks, tabs and line ends, then reads up to the next blank, tab,
// comma or line end; a comma that ends the item is consumed with it. `line` is the item's
// line. False when no item is left.
bool NextItem(ItemCursor& cursor, std::string_view& item, int& line);

// Reads a whole file; the failure names the file when it cannot be opened or read.
Outcome<std::string> ReadWholeFile(const std::string& fileName);

}  // namespace engine
