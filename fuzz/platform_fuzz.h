// fuzz/platform_fuzz.h — the in-memory platform the fuzz targets link instead of
// the real one: scripted console bytes, captured output, files in memory, and an
// end of the process that comes back to the caller as an exception.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace fuzzplatform {

// What exitProcess throws instead of ending the process.
struct ProcessExit {
  int code;
};

struct Console {
  std::string input;       // the bytes standard input delivers, then end of file
  bool keyboard = false;   // standard input and output are character devices
};

// Starts a fresh run: the console as given, empty output, no files, no failures.
void reset(const Console& console);

// A file that exists before the run, with its old content.
void addFile(const std::string& name, std::string_view content);
// Writes to files fail (disk full) once this many bytes have been stored in them.
void failFileWritesAfter(std::size_t bytes);

const std::string& standardOutput();
const std::string& standardError();
const std::map<std::string, std::string>& files();
// Bytes of standard input not yet delivered.
std::size_t inputLeft();
// The largest count any single read of standard input asked for.
std::size_t largestReadAsked();
// Handles still open besides the standard ones.
int openFileHandles();

}  // namespace fuzzplatform
