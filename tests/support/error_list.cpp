// tests/support/error_list.cpp — prints the library's list of numbered errors,
// one "letter and number, TAB, text" line each, for the checks written in
// other languages (the manual pages').
#include <cstdio>

#include "textio/errors.h"

int main() {
  for (const textio::ErrorEntry& entry : textio::errorList)
    std::printf("%c%04d\t%.*s\n", entry.letter, entry.number, static_cast<int>(entry.text.size()), entry.text.data());
}
