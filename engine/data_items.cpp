#include "engine/data_items.h"

#include <fstream>
#include <sstream>

namespace engine {

bool NextItem(ItemCursor& cursor, std::string_view& item, int& line) {
  const std::string_view text = cursor.Text;
  std::size_t pos = cursor.Position;
  while (pos < text.size() &&
         (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n')) {
    if (text[pos] == '\n')
      ++cursor.Line;
    ++pos;
  }
  if (pos >= text.size()) {
    cursor.Position = pos;
    return false;
  }
  const std::size_t start = pos;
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

bool ReadWholeFile(const std::string& fileName, std::string& content, std::string& error) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) {
    error = fileName + ": cannot be opened";
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    error = fileName + ": cannot be read";
    return false;
  }
  content = buffer.str();
  return true;
}

}  // namespace engine
