// An edition's resource set: every text the program shows or writes in the edition's language.
// Two sets exist, English and Japanese; a program is built with one of them.
#pragma once

#include "engine/exchange_file.h"

namespace editions {

struct Edition {
  const char* Code;  // "en" or "ja"
  engine::ExchangeHeaderLabels Header;
};

const Edition& English();
const Edition& Japanese();

}  // namespace editions
