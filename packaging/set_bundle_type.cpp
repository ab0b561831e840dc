// Marks a built launcher binary with the kind of installer it goes into, in place:
//   set_bundle_type FILE KIND      KIND: DEB, RPM, APP, MSI or NSS
// The packaging step runs it on the staged copy of the binary, after the build and before the
// package is made, so the program a player installs answers that kind (operations/
// bundle_type.h). It fails, and changes nothing, unless the file holds exactly one marker.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "operations/bundle_type.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: set_bundle_type FILE KIND\n";
    return 2;
  }
  const std::string path = argv[1];
  std::string binary;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      std::cerr << "set_bundle_type: cannot read " << path << "\n";
      return 1;
    }
    binary.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (auto done = quillmar::rewrite_bundle_marker(binary, argv[2]); !done) {
    std::cerr << "set_bundle_type: " << path << ": " << done.message() << "\n";
    return 1;
  }
  // Rewritten in place, so the file keeps its mode and owner.
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  if (!out.write(binary.data(), static_cast<std::streamsize>(binary.size())) || !out.flush()) {
    std::cerr << "set_bundle_type: cannot write " << path << "\n";
    return 1;
  }
  return 0;
}
