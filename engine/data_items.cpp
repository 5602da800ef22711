/*
 * Splits a file's text into items and reads whole files as raw bytes. A reader calls NextItem
 * repeatedly on one cursor, which keeps its position and running line count between calls, until
 * it returns false.
 */
#include "engine/data_items.h"

#include <fstream>
#include <sstream>

#include "common/data_folder.h"

namespace engine {

bool NextItem(ItemCursor& cursor, std::string_view& item, int& line) {
  const std::string_view text = cursor.Text;
  std::size_t pos = cursor.Position;
  while (pos < text.size() &&
         (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n')) {
    // Lines are counted while skipping, so `line` is the line the item starts on.
    if (text[pos] == '\n')
      ++cursor.Line;
    ++pos;
  }
  if (pos >= text.size()) {
    cursor.Position = pos;
    return false;
  }
  const std::size_t start = pos;
  // A comma reached after blanks, or a second comma in a row, ends an empty item here.
  while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t' && text[pos] != ',' &&
         text[pos] != '\r' && text[pos] != '\n') {
    ++pos;
  }
  item = text.substr(start, pos - start);
  line = cursor.Line;
  if (pos < text.size() && text[pos] == ',')
    ++pos;
  cursor.Position = pos;
  return true;
}

Outcome<std::string> ReadWholeFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    const common::WhereToLook where = common::WhereToLookFor(fileName);
    return Failure{.Reason = FailureReason::FileCannotBeOpened,
                   .File = fileName,
                   .LookedIn = where.LookedIn,
                   .ShippedCopyIn = where.ShippedCopyIn};
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // The file opened, so only a read error during copying counts here.
  if (in.bad())
    return Failure{.Reason = FailureReason::FileCannotBeRead, .File = fileName};
  return buffer.str();
}

}  // namespace engine
