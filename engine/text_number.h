// Reading numbers from text: the calculator's boxes and its data files.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine {

// The number at the start of a text. Leading blanks and tabs are skipped; "." is the decimal
// point whatever the locale; a sign and an exponent part (E or e) are accepted; reading stops
// at the first character that cannot continue the number. A text that does not begin with a
// number gives 0. Magnitudes beyond the double range give +-infinity (callers check).
double TextToNumber(std::string_view text);

// Length of the longest number at the start of `text` ([sign] digits [. digits] [E [sign]
// digits], at least one mantissa digit); 0 when the text does not begin with a number.
std::size_t NumberPrefixLength(std::string_view text);

// Converts a whole item of a data file (no blanks around it). False when the item is not
// entirely one number or its value is not finite.
bool ParseDataNumber(std::string_view item, double& value);

}  // namespace engine
