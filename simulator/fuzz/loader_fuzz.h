// The frame of every loader target: the loader either returns a table, which the target then
// checks, or throws an InputError whose message names the file. Any other exception escapes and
// is a finding.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "input_data.h"
#include "testing/fuzz_check.h"

namespace phantomrun::fuzz {

template <typename Parse, typename Check>
int fuzzLoader(const char* fileName, const std::uint8_t* data, std::size_t size, Parse parse,
               Check check) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    check(parse(fileName, text));
  } catch (const InputError& error) {
    FUZZ_CHECK(error.file == fileName && error.line >= 0);
    FUZZ_CHECK(std::strncmp(error.what(), fileName, std::strlen(fileName)) == 0);
    FUZZ_CHECK(std::strlen(error.what()) > std::strlen(fileName) + 2);
  }
  return 0;
}

}  // namespace phantomrun::fuzz
