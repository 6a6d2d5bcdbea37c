// A world as two texts in memory: what input.txt and inpop.txt hold.
#pragma once

#include <string>

struct WorldTexts {
  std::string inputName = "input.txt";  // for messages
  std::string input;
  std::string inpopName = "inpop.txt";
  std::string inpop;
};
