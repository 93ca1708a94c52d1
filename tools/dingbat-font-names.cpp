// Development tool of tools/check-font-readings.sh (not part of the build or
// the tests): the library's own list of the names ZapfDingbats goes by, so
// that the check judges fonts by the list the library reads them by.
//
//   dingbat-font-names            the list, one name a line (as compared:
//                                 lower case, without spaces)
//   dingbat-font-names --judge    for each line of the input, a font name,
//                                 "1" when the library takes it for a
//                                 dingbat font's name, else "0"
//
// Exit status 0, or 2 for a wrong argument.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "pdf/font/EncodingTable.h"

int main(int argc, char** argv) {
  if (argc == 1) {
    for (const std::string_view name : EncodingTable::DingbatFontNames()) {
      std::printf("%.*s\n", static_cast<int>(name.size()), name.data());
    }
    return 0;
  }
  if (argc != 2 || std::strcmp(argv[1], "--judge") != 0) {
    std::fprintf(stderr, "usage: dingbat-font-names [--judge]\n");
    return 2;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    std::printf("%d\n", EncodingTable::IsDingbatFontName(line) ? 1 : 0);
  }
  return 0;
}
