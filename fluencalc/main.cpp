/*
 * Hands the arguments after the program name to Run and returns its exit status.
 */
#include <iostream>

#include "fluencalc/fluencalc_app.h"

int main(int argc, char** argv) {
  return fluencalc::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
