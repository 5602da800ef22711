// phantomrun: Monte Carlo simulation of an X-ray beam from a point focus through a water slab
// half covered by a lead sheet, scoring the energy at the film plane under the slab and the
// energy deposited in a thin central slice. No command line; all files by their plain names in
// the working directory.
#include <clocale>
#include <cstdint>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

#include "console.h"
#include "input_data.h"
#include "result_file.h"
#include "transport.h"
#include "uniform_generator.h"

namespace {

void showLine(std::string_view text) {
  std::cout << text << '\n';
}

int fail(const std::string& message) {
  std::cout << std::flush;
  std::cerr << "phantomrun: " << message << std::endl;
  return 1;
}

}  // namespace

int main() {
  using namespace phantomrun;
  // Only the character type category: numbers are read and written with "." whatever the locale.
  std::setlocale(LC_CTYPE, "");
  const ConsoleEncoding encoding = consoleEncoding();

  UniformGenerator generator;
  initialise(generator);
  // The run draws from the batched form of the same sequence.
  UniformStream uniforms = streamFrom(generator);

  InputData input;
  try {
    input = loadInputData();
  } catch (const InputError& error) {
    return fail(std::string("cannot use input file ") + error.what());
  }
  const auto tables = makeTransportTables(input);
  // Tallies start at zero; they and the tables are about 1 MB, so they live on the heap.
  const auto state = std::make_unique<TransportState>();

  for (const std::string& line : bannerLines(encoding))
    showLine(line);
  std::cout << std::flush;
  waitForEnter(std::cin);

  showLine(SimulationTitle);
  showLine(BlankLine);
  const ClockTime start = readClock();
  showLine(timeLine(StartTimeLabel, start));
  showLine(BlankLine);

  const int32_t binLimit = input.spectrum.binLimit;
  // Bin 1 (0.5 keV) is never simulated; bin NB has weight 0 by its definition.
  for (int32_t ib = 2; ib <= binLimit; ++ib) {
    const int32_t count = binPhotonCount(input.spectrum, input.parameters.histories, ib);
    if (count < 1)
      continue;
    showLine(progressLine(ib, binLimit));
    std::cout << std::flush;
    runBin(*tables, *state, uniforms, ib, count);
  }

  showLine(BlankLine);
  showLine(timeLine(StartTimeLabel, start));
  showLine(BlankLine);
  const ClockTime finish = readClock();
  showLine(timeLine(FinishTimeLabel, finish));

  std::string resultName = input.parameters.resultFileName;
  if (resultName.empty()) {
    const auto typed = askResultFileName(std::cin, std::cout);
    if (!typed) {
      return fail(
          "no result file name: Phantom.dat line 6 is blank and the input ended "
          "before a name was typed");
    }
    resultName = *typed;
  }
  try {
    writeResultFile(resultName, input.spectrum.header, input.parameters, state->tallies);
  } catch (const std::runtime_error& error) {
    return fail(error.what());
  }

  for (const std::string& line : closingLines(encoding))
    showLine(line);
  std::cout << std::flush;
  waitForEnter(std::cin);
  showLine(StopLine);
  return 0;
}
