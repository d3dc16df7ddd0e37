// Entry of the console program camera.
#include <iostream>
#include <string>
#include <vector>

#include "camera/command.hpp"
#include "common/memory.hpp"

int main(int argc, char** argv) {
  quev::common::KeepImageMemory();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  int code = quev::camera::Main(args, std::cout, std::cerr);
  std::cout.flush();
  return code;
}
