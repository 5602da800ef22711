// The checks shared by the two result-file targets: any text is either refused with a
// ResultFormatError naming a line of the file, or read into finite values with a positive
// number of histories, from which the summary, the profiles and the run's description come out
// as valid UTF-8 whatever bytes the header holds. Also a complete, valid result file to edit.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "band_profiles.h"
#include "common/text_encoding.h"
#include "result_reader.h"
#include "result_summary.h"
#include "run_metadata.h"
#include "testing/fuzz_check.h"

namespace phantomview::fuzz {

inline std::string tallyField(int k) {
  char field[16];
  std::snprintf(field, sizeof field, "%11s", k % 7 == 0 ? ".0000E+00" : "-.1235E+04");
  if (k % 3 == 0)
    std::snprintf(field, sizeof field, "  .%04dE-%02d", 1000 + k % 9000, k % 40);
  return field;
}

inline std::string validResultText() {
  std::string text;
  for (int h = 1; h <= HeaderLineCount; ++h)
    text += " Header line " + std::to_string(h) + std::string(16, ' ') + "\r\n";
  text += " Pb thickness =  1.000 mm\r\n";
  text += " Phantom thickness =  20.0 cm\r\n";
  text += " Field size =  30.0 cm\r\n";
  text += " FFD = 100.0 cm\r\n";
  text += " History =   .1E+07 photons\r\n";
  namespace layout = common::result_layout;
  int k = 0;
  for (int line = layout::kFirstFilmLine; line < layout::kFirstPrimaryLine; ++line) {
    for (int c = 0; c < layout::kFilmCellsPerLine; ++c)
      text += tallyField(k++);
    text += "\r\n";
  }
  for (int line = layout::kFirstPrimaryLine; line <= ResultLineCount; ++line) {
    for (int c = 0; c < FilmBins; ++c)
      text += tallyField(k++);
    text += "\r\n";
  }
  return text;
}

inline void check(std::string_view text) {
  try {
    const ResultData data = parseResultText(text);
    for (const std::string& header : data.headers)
      FUZZ_CHECK(header.size() == HeaderBytes);
    for (double value : {data.leadThicknessMm, data.phantomThicknessCm, data.fieldSizeCm,
                         data.ffdCm, data.histories}) {
      FUZZ_CHECK(std::isfinite(value));
    }
    FUZZ_CHECK(data.histories > 0.0);
    FUZZ_CHECK(data.film.size() == FilmBins * FilmBins);
    FUZZ_CHECK(data.primary.size() == FilmBins * DepthBins);
    FUZZ_CHECK(data.scattered.size() == FilmBins * DepthBins);
    for (const auto* map : {&data.film, &data.primary, &data.scattered}) {
      for (double value : *map)
        FUZZ_CHECK(std::isfinite(value));
    }
    const ViewData view = viewOfResult(data, "fuzz.dat");
    FUZZ_CHECK(common::IsValidUtf8(summaryText(view, "fuzz.dat")));
    for (const std::string& line : describeRun(view.run))
      FUZZ_CHECK(common::IsValidUtf8(line));
    const ViewProfiles profiles = profilesOf(view, 2.0);
    FUZZ_CHECK(profiles.film.value.size() == FilmBins);
    FUZZ_CHECK(profiles.primaryOpen.value.size() == DepthBins);
  } catch (const ResultFormatError& error) {
    FUZZ_CHECK(error.line() >= 1 && error.line() <= ResultLineCount + 1);
    FUZZ_CHECK(std::string_view(error.what()).size() > 8);
  }
}

}  // namespace phantomview::fuzz
